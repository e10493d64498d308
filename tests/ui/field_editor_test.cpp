// The field entry editor over its settings, and the number check.
#include "ui/field_editor.hpp"

#include <gtest/gtest.h>

#include "support/harness.hpp"
#include "ui/app.hpp"
#include "ui/kit.hpp"

namespace scoreloom::ui {
namespace {

using testing::Rig;
using testing::ScriptTerminal;

// Plays scripted keys into the field editor and checks the text it returns, its beeps and what it
// leaves on the screen. Small helpers build the settings of a field; type() draws marks around the
// field, places the cursor and runs one entry. The keys are queued before the editor starts, and
// an editor that waits for more than were queued ends in ScriptEnded, which one test uses to look
// at the screen in the middle of an entry. The number check is tested apart, on finished texts and
// without keys.
constexpr int kRow = 10;
constexpr int kCol = 20;

// The minimum length of 0 lets Return alone end the entry, with an empty text.
FieldSettings alpha(int max) {
    return {FieldKind::kAlpha, max, 0, 0, 0, RangeReaction::kNone};
}
// The minimum length comes after the maximum and before the two bounds: numer(2, 1, 1, 50, r) is
// one or two digits with a value from 1 to 50.
FieldSettings numer(int max, int min, long lo, long hi, RangeReaction r) {
    return {FieldKind::kNumer, max, min, lo, hi, r};
}
// One to three characters, so that Return on an empty grade beeps. The bounds 0 to 999 cover
// whatever three digits can say.
FieldSettings grade(RangeReaction r) {
    return {FieldKind::kGrade, 3, 1, 0, 999, r};
}

struct Typed {
    std::string text;
    int beeps;
};

// Types the keys into a field at row 10, column 20 of a screen with marks around the field.
Typed type(Rig& rig, const FieldSettings& f, std::string_view keys) {
    // The marks are drawn before the cursor is placed, because enter_field is given no position
    // and starts where the cursor stands.
    clear_screen(rig.app());
    write_at(rig.app(), kRow, 1, "LEFT MARK");
    write_at(rig.app(), kRow - 1, 20, "ABOVE");
    rig.app().console.locate(kRow, kCol);
    rig.keys(keys);
    Typed t;
    // If the keys run out before the entry ends, ScriptEnded leaves from here and no Typed is
    // returned.
    t.text = enter_field(rig.app(), f);
    t.beeps = rig.terminal().beeps();
    return t;
}

TEST(FieldEditor, TypingAndEnding) {
    struct Case {
        const char* what;
        FieldSettings settings;
        const char* keys;
        const char* result;
        int beeps;
    };
    // Each beep is one refused key. With length 3, "abcde" gives "abc" and two beeps, for d and e;
    // "abcd", Backspace, x gives one beep for d, loses c and ends as "abx". A refused key leaves
    // the text typed so far as it was.
    const Case cases[] = {
        {"alpha keeps blanks and case", alpha(25), "  Smith, j. 9!<ret>", "  Smith, j. 9!", 0},
        {"empty alpha entry", alpha(8), "<ret>", "", 0},
        {"full field beeps at characters", alpha(3), "abcde<ret>", "abc", 2},
        {"full field still deletes", alpha(3), "abcd<bs>x<ret>", "abx", 1},
        {"three keys delete", alpha(8), "abcd<bs><left><del><ret>", "a", 0},
        {"deleting on empty beeps", alpha(8), "<bs><left><del>a<ret>", "a", 3},
        {"no cursor movement keys", alpha(8),
         "a<right><home><end><esc><tab><f1><up><c-a><x7f>b<ret>", "ab", 9},
        {"numer takes digits only", numer(2, 1, 1, 50, RangeReaction::kMessage), "a5.<ret>", "5",
         2},
        {"leading zeros count for length", numer(2, 1, 1, 50, RangeReaction::kMessage), "050<ret>",
         "05", 1},
        {"numer empty allowed with bound 0", numer(2, 0, 0, 5, RangeReaction::kSilent), "<ret>", "",
         0},
        {"minimum length beeps",
         {FieldKind::kAlpha, 25, 1, 0, 0, RangeReaction::kNone},
         "<ret>a<ret>",
         "a",
         1},
        {"x first in a grade", grade(RangeReaction::kMessage), "x<ret>", "x", 0},
        {"X then digits is kept", grade(RangeReaction::kMessage), "X12<ret>", "X12", 0},
        {"x after a digit beeps", grade(RangeReaction::kMessage), "5x<ret>", "5", 1},
        {"grade must not be empty", grade(RangeReaction::kSilent), "<ret>99<ret>", "99", 1},
        {"999 fills a grade", grade(RangeReaction::kMessage), "9999<ret>", "999", 1},
        // Names, subjects, descriptions and dates take the code page's letters and signs, one
        // byte and one column each; number and grade fields still refuse them.
        {"accented letters as their codes", alpha(25), "N<xa3><xa4>ez, Jos<x82><ret>",
         "N\xA3\xA4"
         "ez, Jos\x82",
         0},
        {"signs, Greek letters, lines and the no-break space", alpha(8),
         "<x9c><xab><xf8><xe1><xe0><xcd><xff><ret>", "\x9C\xAB\xF8\xE1\xE0\xCD\xFF", 0},
        {"Backspace takes back one accented letter", alpha(8), "Jos<x82><bs>e<ret>", "Jose", 0},
        {"the length counts characters", alpha(4), "<x82><xa3><xa4><x81><x82><ret>",
         "\x82\xA3\xA4\x81", 1},
        {"an accent after a letter makes one letter", alpha(8), "Jose<u0301>n<u0303><ret>",
         "Jos\x82\xA4", 0},
        {"capitals too: N and a tilde, A and a ring", alpha(8), "N<u0303>A<u030a><ret>", "\xA5\x8F",
         0},
        {"an accent completes the last letter of a full field", alpha(4), "Jose<u0301><ret>",
         "Jos\x82", 0},
        {"an accent with no letter to go with beeps", alpha(8),
         "<u0301>x<u0301><x82><u0301>e<u0331><ret>",
         "x\x82"
         "e",
         4},
        {"an accent after Backspace goes with the letter left", alpha(8), "ex<bs><u0308><ret>",
         "\x89", 0},
        {"numer refuses accented letters and accents", numer(2, 1, 1, 50, RangeReaction::kMessage),
         "<x82>5<u0301><ret>", "5", 2},
        {"grade refuses them", grade(RangeReaction::kMessage), "<x82>9<u0301><ret>", "9", 2},
        {"the subject number refuses them",
         {FieldKind::kAsciiAlpha, 2, 0, 0, 0, RangeReaction::kNone},
         "<x82>1<u0301>A<ret>",
         "1A",
         2},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so that beeps, keys and screen do not carry over from the case
        // before.
        Rig rig;
        Typed t = type(rig, c.settings, c.keys);
        EXPECT_EQ(t.text, c.result) << c.what;
        EXPECT_EQ(t.beeps, c.beeps) << c.what;
        // The text stands in the field, nothing else changed, the cursor right after it.
        EXPECT_EQ(rig.text(kRow, kCol, 30), (t.text + std::string(30, ' ')).substr(0, 30))
            << c.what;
        // The marks end left of the field and stand right above it, so deleting too far or writing
        // on the wrong row would damage them.
        EXPECT_EQ(rig.text(kRow, 1, 9), "LEFT MARK");
        EXPECT_EQ(rig.text(kRow - 1, 20, 5), "ABOVE");
        // One byte of the text is one column, accented letters included: "ab" from column 20
        // leaves the cursor at 22.
        EXPECT_EQ(rig.screen().cursor_col(), kCol + static_cast<int>(t.text.size())) << c.what;
        EXPECT_TRUE(rig.screen().cursor_shown());
        // No key may be left over, or the editor ended before the last Return of the script.
        EXPECT_EQ(rig.terminal().keys_left(), 0u) << c.what;
    }
}

TEST(FieldEditor, EchoesInTheCurrentColours) {
    Rig rig;
    clear_screen(rig.app());
    rig.app().console.locate(kRow, kCol);
    // The role is set after the screen is cleared and before the entry; enter_field takes no role
    // of its own. The second letter is looked at, so the colours must hold past the first one.
    use(rig.app(), Role::kHighlight);
    rig.keys("ab<ret>");
    enter_field(rig.app(), alpha(8));
    EXPECT_EQ(rig.attr(kRow, kCol + 1), rig.role(Role::kHighlight));
}

// A minimum length of 0 lets the empty entry reach the range check, where it counts as 0: refused
// here with bounds 1 to 5, but accepted in the table above with bounds 0 to 5.
TEST(FieldEditor, SilentRangeRefusalErasesAndStartsOver) {
    Rig rig;
    // 0 and 6 are outside 1 to 5: each beeps and is erased; the empty entry too.
    Typed t = type(rig, numer(2, 0, 1, 5, RangeReaction::kSilent), "0<ret>6<ret><ret>3<ret>");
    EXPECT_EQ(t.text, "3");
    EXPECT_EQ(t.beeps, 3);
    // This reaction writes no message, so the row below the field stays blank.
    EXPECT_EQ(rig.text(kRow + 1, 1, 80), std::string(80, ' '));
    EXPECT_EQ(rig.text(kRow, 1, 9), "LEFT MARK");
}

TEST(FieldEditor, RangeMessageShowsTheBoundsAndWaitsForAKey) {
    Rig rig;
    try {
        // 51 fits the two digits and fails only the upper bound. No key follows the Return, so the
        // wait after the message throws and the message is still on the screen to be read.
        type(rig, numer(2, 1, 1, 50, RangeReaction::kMessage), "51<ret>");
        // Reached only if the editor returns without waiting for a key.
        FAIL() << "the editor did not wait";
    } catch (const ScriptTerminal::ScriptEnded&) {
    }
    EXPECT_EQ(rig.terminal().beeps(), 1);
    // The message is 70 characters long, seven leading blanks included; ten more blanks fill the
    // row of 80.
    EXPECT_EQ(rig.text(kRow + 1, 1, 80),
              "       ENTRY MUST BE BETWEEN 1 AND 50 . . . PRESS  ANY KEY TO CONTINUE" +
                  std::string(10, ' '));
    EXPECT_TRUE(rig.screen().cursor_shown());
}

TEST(FieldEditor, AfterTheRangeMessageTheFieldIsTypedAgain) {
    Rig rig;
    rig.app().console.locate(kRow, 70);
    clear_screen(rig.app());
    write_at(rig.app(), kRow, 79, "Z");
    write_at(rig.app(), kRow, 1, "LEFT MARK");
    rig.app().console.locate(kRow, kCol);
    // 0 is refused, q answers the message, and 42 is the second try.
    rig.keys("0<ret>q42<ret>");
    std::string text = enter_field(rig.app(), numer(2, 1, 1, 50, RangeReaction::kMessage));
    EXPECT_EQ(text, "42");
    // The key that ends the message is kept as the last key and is neither typed into the field
    // nor beeped at; the one beep is for the 0.
    EXPECT_EQ(rig.app().last_key, "q");
    EXPECT_EQ(rig.terminal().beeps(), 1);
    EXPECT_EQ(rig.text(kRow + 1, 1, 80), std::string(80, ' '));
    // The row is blanked from the field's first column through column 78.
    EXPECT_EQ(rig.text(kRow, 1, 9), "LEFT MARK");
    // Columns 20 to 78 are 59 columns: two digits and 57 blanks. The Z in column 79 must outlast
    // the blanking.
    EXPECT_EQ(rig.text(kRow, kCol, 59), "42" + std::string(57, ' '));
    EXPECT_EQ(rig.text(kRow, 79, 1), "Z");
}

// kNeg means the text passed and kPos that it was refused. Both bounds belong to the range: 5
// passes in 1 to 5 and 17 in 1 to 17. An empty text and one with a leading blank are refused.
TEST(NumberCheck, PassesOnlyDigitsWithinLengthAndBounds) {
    struct Case {
        const char* text;
        int max;
        long lo, hi;
        NumberCheck result;
    };
    const Case cases[] = {
        {"", 2, 1, 5, NumberCheck::kPos},    {"1A", 2, 1, 5, NumberCheck::kPos},
        {"3", 2, 1, 5, NumberCheck::kNeg},   {"007", 2, 1, 5, NumberCheck::kPos},
        {"0", 2, 1, 5, NumberCheck::kPos},   {"5", 2, 1, 5, NumberCheck::kNeg},
        {"6", 2, 1, 5, NumberCheck::kPos},   {" 3", 2, 1, 5, NumberCheck::kPos},
        {"17", 2, 1, 17, NumberCheck::kNeg},
    };
    for (const Case& c : cases) {
        Rig rig;
        EXPECT_EQ(number_check(rig.app(), c.text, c.max, c.lo, c.hi), c.result) << c.text;
        // A refusal beeps once, and a text that passes is silent.
        EXPECT_EQ(rig.terminal().beeps(), c.result == NumberCheck::kPos ? 1 : 0) << c.text;
    }
}

}  // namespace
}  // namespace scoreloom::ui
