// Colours of the palette roles.
#include "ui/palette.hpp"

namespace scoreloom::ui {

// Turns a role into display attributes, from one set of values for monochrome screens and another
// for colour; it keeps no state, so the same arguments give the same result.
platform::Attr role_attr(Role role, bool monochrome) {
    using platform::Attr;
    if (monochrome) {
        switch (role) {
            case Role::kNormal:
                return Attr{7, 0, false};
            // The normal role's first two values, swapped.
            case Role::kHighlight:
                return Attr{0, 7, false};
            case Role::kAlert:
                return Attr{0, 7, true};
            case Role::kEmphasis:
                return Attr{1, 0, false};
            case Role::kTitle:
                return Attr{4, 7, true};
            case Role::kAlarm:
                return Attr{4, 0, true};
        }
    }
    switch (role) {
        case Role::kNormal:
            return Attr{15, 1, false};
        case Role::kHighlight:
            return Attr{1, 7, false};
        case Role::kAlert:
            // kAlert and kTitle have the same values on both kinds of display.
            return Attr{0, 7, true};
        case Role::kEmphasis:
            return Attr{0, 7, false};
        case Role::kTitle:
            return Attr{4, 7, true};
        case Role::kAlarm:
            return Attr{15, 4, true};
    }
    // Reached only by a value that is none of the named roles.
    return Attr{};
}

}  // namespace scoreloom::ui
