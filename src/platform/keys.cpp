// Parsing and writing of the key notation used by test scripts and the soak.
#include "platform/keys.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

#include "platform/cp437.hpp"

namespace scoreloom::platform {
namespace {

// Translates between text such as "ab<up><ret>" and lists of Key values, in both directions.
// Parsing walks the text byte by byte and hands what stands between angle brackets to a name
// lookup, which tries a constant table first and then the computed forms; a name that fits none of
// them ends the parse with an exception. Writing tests the fields of each key in turn and uses the
// same table for the extended keys, falling back on hexadecimal where there is no shorter form.
struct Named {
    std::string_view name;
    Key key;
};

// Writing searches this table for extended keys only, so the character names here must agree with
// those spelled out in format_keys. F11 and F12 are listed because their scan codes, 133 and 134,
// do not follow on from F10's 68.
constexpr std::array<Named, 20> kNamed{{
    {"ret", Key::character(kEnter)},
    {"bs", Key::character(kBackspace)},
    {"esc", Key::character(kEsc)},
    {"tab", Key::character(kTab)},
    {"sp", Key::character(' ')},
    {"lt", Key::character('<')},
    {"gt", Key::character('>')},
    {"up", Key::extended(scan::kUp)},
    {"down", Key::extended(scan::kDown)},
    {"left", Key::extended(scan::kLeft)},
    {"right", Key::extended(scan::kRight)},
    {"home", Key::extended(scan::kHome)},
    {"end", Key::extended(scan::kEnd)},
    {"pgup", Key::extended(scan::kPgUp)},
    {"pgdn", Key::extended(scan::kPgDn)},
    {"ins", Key::extended(scan::kIns)},
    {"del", Key::extended(scan::kDel)},
    {"f11", Key::extended(scan::kF11)},
    {"f12", Key::extended(scan::kF12)},
    {"break", Key::brk()},
}};

Key parse_name(std::string_view name) {
    for (const auto& n : kNamed) {
        if (n.name == name) return n.key;
    }
    if (name.size() >= 2 && name[0] == 'f' && name.size() <= 3) {
        int n = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                throw std::invalid_argument("bad key");
            n = n * 10 + (c - '0');
        }
        // <f3> gives 59 + 3 - 1 = 61. A number outside 1 to 10, as in <f0>, falls through to the
        // exception at the end.
        if (n >= 1 && n <= 10) return Key::extended(static_cast<std::uint8_t>(scan::kF1 + n - 1));
    }
    // <c-c> is the character 3, not the break, and <c-m> is 13, the same key as <ret>.
    if (name.size() == 3 && name.substr(0, 2) == "c-" && name[2] >= 'a' && name[2] <= 'z') {
        return Key::character(static_cast<std::uint8_t>(name[2] - 'a' + 1));
    }
    if (name.size() == 5 && name[0] == 'u' && std::all_of(name.begin() + 1, name.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        const auto value =
            static_cast<char32_t>(std::stoul(std::string(name.substr(1)), nullptr, 16));
        // Any other value is refused, since the form below needs a name of three characters.
        if (cp437::is_combining_accent(value)) return Key::combining(value);
    }
    if (name.size() == 3 && (name[0] == 'x' || name[0] == 's') &&
        std::isxdigit(static_cast<unsigned char>(name[1])) &&
        std::isxdigit(static_cast<unsigned char>(name[2]))) {
        const auto value =
            static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1)), nullptr, 16));
        return name[0] == 'x' ? Key::character(value) : Key::extended(value);
    }
    throw std::invalid_argument("unknown key name <" + std::string(name) + ">");
}

// Two digits even for small values, because parse_name accepts no fewer: 84 gives "54" and 5 gives
// "05".
std::string hex_byte(std::uint8_t value) {
    static constexpr char kHex[] = "0123456789abcdef";
    return {kHex[value >> 4], kHex[value & 15]};
}

}  // namespace

std::vector<Key> parse_keys(std::string_view notation) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        char c = notation[i];
        if (c != '<') {
            keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
            continue;
        }
        std::size_t close = notation.find('>', i + 1);
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed key name");
        keys.push_back(parse_name(notation.substr(i + 1, close - i - 1)));
        // The loop's own increment then steps past the ">".
        i = close;
    }
    return keys;
}

std::string format_keys(const std::vector<Key>& keys) {
    std::string out;
    for (const Key& k : keys) {
        if (k.is_break) {
            out += "<break>";
            continue;
        }
        // Tested before the other extended keys: an accent has scan code 0 and would otherwise be
        // written as <x00>, losing the accent.
        if (k.is_extended() && k.accent != 0) {
            out += "<u" + hex_byte(static_cast<std::uint8_t>(k.accent >> 8)) +
                   hex_byte(static_cast<std::uint8_t>(k.accent & 0xFF)) + ">";
            continue;
        }
        if (k.is_extended()) {
            bool found = false;
            for (const auto& n : kNamed) {
                if (n.key == k) {
                    out += "<" + std::string(n.name) + ">";
                    found = true;
                    break;
                }
            }
            // Reads back as the same key, since a character with code 0 and an extended key with
            // scan code 0 have equal fields.
            if (!found && k.scan == 0) {
                out += "<x00>";
                found = true;
            }
            if (!found && k.scan >= scan::kF1 && k.scan <= scan::kF10) {
                out += "<f" + std::to_string(k.scan - scan::kF1 + 1) + ">";
                found = true;
            }
            if (!found) out += "<s" + hex_byte(k.scan) + ">";
            continue;
        }
        switch (k.code) {
            case kEnter:
                out += "<ret>";
                break;
            case kBackspace:
                out += "<bs>";
                break;
            case kEsc:
                out += "<esc>";
                break;
            case kTab:
                out += "<tab>";
                break;
            case '<':
                out += "<lt>";
                break;
            default:
                // Codes 8, 9 and 13 fall in this range but were taken by the cases above.
                if (k.code >= 1 && k.code <= 26) {
                    out += "<c-";
                    out += static_cast<char>('a' + k.code - 1);
                    out += ">";
                } else if (k.code < 32 || k.code > 126) {
                    // Covers 28 to 31 and everything from 127 up: 127 becomes <x7f>.
                    out += "<x" + hex_byte(k.code) + ">";
                } else {
                    out += static_cast<char>(k.code);
                }
        }
    }
    return out;
}

}  // namespace scoreloom::platform
