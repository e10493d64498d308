// Accented letters typed into the fields of names, subjects, descriptions and dates: stored as
// their code page bytes, one column each, shown as typed; number fields and choices refuse them.
#include <gtest/gtest.h>

#include "support/harness.hpp"

namespace scoreloom::classes {
namespace {

using testing::class_file;
using testing::Harness;
using testing::lines;

// Español, Núñez, José and Müller, Jörg as the keyboard gives them: ñ 164, ú 163, é 130, ü 129,
// ö 148 in code page 437.
const std::string kSubjectKeys = "Espa<xa4>ol";
const std::string kSubject = "Espa\xA4ol";
const std::string kNunezKeys = "N<xa3><xa4>ez, Jos<x82>";
const std::string kNunez =
    "N\xA3\xA4"
    "ez, Jos\x82";
const std::string kMullerKeys = "M<x81>ller, J<x94>rg";
const std::string kMuller = "M\x81ller, J\x94rg";

TEST(TypedAccents, ANewClassStoresTheCodePageBytesAndTheRosterShowsThem) {
    Harness h;
    // The subject as it is typed: one column a letter, the cursor after the last.
    auto r = h.run(" 11" + kSubjectKeys);
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.text(12, 27, 8), kSubject + " ");
    EXPECT_EQ(h.screen().cursor_col(), 34);
    r = h.run(" 11" + kSubjectKeys + "<ret>1" + kNunezKeys);
    EXPECT_EQ(h.text(7, 27, 12), kNunez + " ");
    EXPECT_EQ(h.text(7, 53, 1), "\xBA");
    EXPECT_EQ(h.screen().cursor_col(), 38);

    const std::string created =
        " 11" + kSubjectKeys + "<ret>1" + kNunezKeys + "<ret>" + kMullerKeys + "<ret><ret>p";
    r = h.run(created);
    EXPECT_EQ(h.beeps(), 0);
    EXPECT_EQ(h.text(14, 29, 17), "SUBJECT:  " + kSubject);
    EXPECT_EQ(h.file("CLASS01.DAT"), lines({kSubject, " 2 ", kNunez, kMuller, " 0 "}));

    // The roster of the class loaded from its file, through the examine menu.
    r = h.run(" 121<ret>m42");
    EXPECT_EQ(r.waiting_at, "roster");
    EXPECT_EQ(h.framed_title(), "STUDENTS   \xBA   SUBJECT: " + kSubject);
    EXPECT_EQ(h.text(5, 5, 16), " 1. " + kNunez + " ");
    EXPECT_EQ(h.text(6, 5, 17), " 2. " + kMuller + " ");
    EXPECT_EQ(h.beeps(), 0);
}

TEST(TypedAccents, BackspaceTheLimitAndCharactersTheScreenCannotShow) {
    Harness h;
    const std::string start = " 11" + kSubjectKeys + "<ret>1";
    // Backspace takes back ñ whole: its one column is blank and the cursor stands on it.
    auto r = h.run(start + "N<xa3><xa4><bs>");
    EXPECT_EQ(h.text(7, 27, 4), "N\xA3  ");
    EXPECT_EQ(h.screen().cursor_col(), 29);
    EXPECT_EQ(h.beeps(), 0);

    // ñ typed again as n and a combining tilde; a character the code page lacks (the decoder's
    // key of no use, as for € or 李) beeps and leaves nothing.
    const std::string nunez = "n<u0303>ez, Jos<x00><x82><ret>";
    // Åsa Ström-Çelik, Zoë Ñañé: 25 characters, all the field holds; one more beeps.
    const std::string longest = "<x8f>sa Str<x94>m-<x80>elik, Zo<x89> <xa5>a<xa4><x82><x82><ret>";
    const std::string longest_bytes =
        "\x8Fsa Str\x94m-\x80"
        "elik, Zo\x89 \xA5"
        "a\xA4\x82";
    ASSERT_EQ(longest_bytes.size(), 25u);
    r = h.run(start + "N<xa3><xa4><bs>" + nunez + longest.substr(0, longest.size() - 5));
    EXPECT_EQ(h.text(8, 27, 25), longest_bytes);
    EXPECT_EQ(h.text(8, 52, 2), " \xBA");
    EXPECT_EQ(h.beeps(), 2);

    r = h.run(start + "N<xa3><xa4><bs>" + nunez + longest + "<ret>p");
    EXPECT_EQ(h.file("CLASS01.DAT"), lines({kSubject, " 2 ", kNunez, longest_bytes, " 0 "}));
}

// The assignment's date and description, and a subject renamed, take them too.
TEST(TypedAccents, DatesDescriptionsAndSubjectsTakeThem) {
    Harness h;
    h.put_file("CLASS01.DAT", class_file("FRENCH", {kNunez}));
    // 12 déc. and Dictée: la forêt (ê 136), entered and saved.
    auto r = h.run(" 121<ret>m212 d<x82>c.<ret>Dict<x82>e: la for<x88>t<ret>5<ret><ret>m7");
    EXPECT_EQ(r.waiting_at, "save data");
    const std::string date =
        "12 d\x82"
        "c.";
    const std::string description =
        "Dict\x82"
        "e: la for\x88t";
    EXPECT_EQ(h.file("CLASS01.DAT"),
              lines({"FRENCH", " 1 ", kNunez, " 1 ", " 1 ", "N", date, description, " 5 ", " 0 "}));
    r = h.run(" 121<ret>m43");
    EXPECT_EQ(r.waiting_at, "assignment list");
    EXPECT_EQ(h.text(7, 10, 8), date + " ");
    EXPECT_EQ(h.text(7, 23, 17), description + " ");

    // Français (ç 135) as the new subject, in the file and on the list.
    r = h.run(" 44c1<ret>yFran<x87>ais<ret>");
    EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
    const std::string francais =
        "Fran\x87"
        "ais";
    EXPECT_EQ(h.file("CLASS01.DAT").substr(0, 10), francais + "\r\n");
    r = h.run(" 44");
    EXPECT_EQ(h.text(5, 30, 13), " 1 . " + francais);
    EXPECT_EQ(h.beeps(), 0);
}

// Numbers and one-key choices are as they were: an accented letter is a key of no use there.
TEST(TypedAccents, NumbersAndChoicesStillRefuseThem) {
    Harness h;
    h.put_file("CLASS01.DAT", class_file("FRENCH", {kNunez}));
    // The class number, the subject number (typed as text for the number check) and the Y/N
    // question each beep at é and at a combining accent, and take the key after it.
    auto r = h.run(" 12<x82><u0301>1<ret>m44c<x82><u0301>1<ret><x82>n");
    EXPECT_EQ(h.beeps(), 5);
    EXPECT_EQ(h.text(12, 11, 31), "CHANGE NAME OF SUBJECT (Y/N)? n");
    EXPECT_EQ(h.text(15, 11, 22), "DELETE SUBJECT (Y/N)? ");
}

}  // namespace
}  // namespace scoreloom::classes
