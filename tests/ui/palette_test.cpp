// The two palettes: the colours each role is written in, on the screen model and on the screens a
// teacher meets, compared with the values themselves.
#include "ui/palette.hpp"

#include <gtest/gtest.h>

#include "support/faulty_disk.hpp"
#include "support/harness.hpp"
#include "ui/app.hpp"
#include "ui/kit.hpp"

namespace scoreloom::ui {
namespace {

using platform::Attr;
using testing::Harness;
using testing::Rig;

// Checks the colours of every role in both palettes against a table of plain values, so that a
// changed palette cannot agree with itself. One test writes through the kit's role functions on a
// bare rig; the other runs the whole program on scripted keys and looks at the places where the
// roles show. Both take the wanted colours from the same table and go through it once in colour
// and once in monochrome.
struct RoleColours {
    Role role;
    const char* name;
    Attr colour;
    Attr mono;
};

// Foreground, background, blink.
constexpr RoleColours kPalettes[] = {
    {Role::kNormal, "normal", {15, 1, false}, {7, 0, false}},
    {Role::kHighlight, "highlight", {1, 7, false}, {0, 7, false}},
    {Role::kAlert, "alert", {0, 7, true}, {0, 7, true}},
    {Role::kEmphasis, "emphasis", {0, 7, false}, {1, 0, false}},
    {Role::kTitle, "title", {4, 7, true}, {4, 7, true}},
    {Role::kAlarm, "alarm", {15, 4, true}, {4, 0, true}},
};

Attr expected(Role role, bool mono) {
    for (const RoleColours& c : kPalettes)
        if (c.role == role) return mono ? c.mono : c.colour;
    // ADD_FAILURE records the failure and goes on, so a value must still be returned.
    ADD_FAILURE() << "no such role";
    return {};
}

TEST(Palette, EachRoleIsWrittenInItsColoursAndNormalFollows) {
    for (bool mono : {false, true}) {
        for (const RoleColours& c : kPalettes) {
            SCOPED_TRACE(std::string(c.name) + (mono ? " monochrome" : " colour"));
            Rig rig;
            App& app = rig.app();
            // The palette is chosen before the colours are set and the screen cleared, so that the
            // blank cells take the normal colours of this palette as well.
            app.monochrome = mono;
            use(app, Role::kNormal);
            clear_screen(app);
            app.console.locate(5, 10);
            write_in(app, c.role, "AB");
            // Written without a role: its colours show that write_in went back to normal after
            // "AB", which fills columns 10 and 11.
            app.console.write("C");
            const Attr want = mono ? c.mono : c.colour;
            EXPECT_EQ(rig.attr(5, 10), want);
            EXPECT_EQ(rig.attr(5, 11), want);
            EXPECT_EQ(rig.attr(5, 12), expected(Role::kNormal, mono));
            EXPECT_EQ(rig.attr(1, 1), expected(Role::kNormal, mono));
        }
    }
}

// Where each role shows on a screen of the program.
struct Sighting {
    // The keys lead from the start of the program to the screen, and the text is what must stand
    // at the given row and column there.
    Role role;
    std::string keys;
    int row, col;
    std::string text;
    bool disk_full = false;
};

TEST(Palette, TheScreensShowEveryRoleInItsColours) {
    // Goes on from the keys of the emphasis row with y50 and Return, which lead to the screen that
    // accepts the revision.
    const std::string revised = " 121<ret>m42e1<ret>c1<ret>y50<ret>";
    const Sighting sightings[] = {
        {Role::kNormal, "", 1, 1, "\xC9"},
        {Role::kTitle, "", 12, 37, "SCORELOOM"},
        {Role::kHighlight, "", 25, 30, "PRESS ANY KEY FOR MENU"},
        {Role::kNormal, " ", 6, 31, "1.  SELECT CLASS"},
        {Role::kHighlight, " ", 25, 24, "ENTER THE NUMBER OF YOUR SELECTION: "},
        {Role::kEmphasis, " 121<ret>m42e1<ret>c1<ret>", 6, 32, "ADAMS, JOHN"},
        {Role::kAlert, revised, 20, 30, "REVISION HAS BEEN ACCEPTED"},
        {Role::kHighlight, revised, 23, 17, "E"},
        {Role::kNormal, revised, 23, 18, "XAMINE GRADES"},
        {Role::kAlarm, " 121<ret>m7", 14, 35, "DISK FULL", true},
    };
    for (bool mono : {false, true}) {
        for (const Sighting& s : sightings) {
            SCOPED_TRACE(s.text + (mono ? " monochrome" : " colour"));
            Harness h;
            h.set_monochrome(mono);
            h.put_file("CLASS01.DAT", testing::example_class_file());
            h.put_file("PRINTOPT.PRF", " 0 \r\n");
            // The limit is set before the run, so that the program's own writing meets the full
            // disk.
            if (s.disk_full) h.faults().set_space_left(40);
            h.run(s.keys);
            const int length = static_cast<int>(s.text.size());
            // The text has to be in place before its colours mean anything. A miss here ends the
            // whole test, not just this sighting.
            ASSERT_EQ(h.text(s.row, s.col, length), s.text);
            // Every column is compared, so a role that stops partway through the text is found.
            for (int col = s.col; col < s.col + length; ++col)
                EXPECT_EQ(h.attr(s.row, col), expected(s.role, mono)) << "column " << col;
        }
    }
}

}  // namespace
}  // namespace scoreloom::ui
