// The class directory: renumbering at start-up, the class list and fatal failures.
#include "ui/class_files.hpp"

#include <gtest/gtest.h>

#include "support/harness.hpp"

namespace scoreloom::classes {
namespace {

using platform::DiskOp;
using testing::class_file;
using testing::Harness;
namespace code = platform::code;

// Starts the program over folders with gaps, leftovers, too many classes or injected disk faults,
// and checks the file names, the class list and the fatal report. Files are numbered as the test
// needs, and each subject carries its original number, so a file can still be recognised after
// start-up has renumbered it. The keys " 12" lead from the title screen to the class list.
std::string subject_of(int k) {
    return "SUBJECT " + std::to_string(k);
}

TEST(DirectoryScan, RenumbersTheClassFilesWithoutGaps) {
    struct Case {
        std::vector<int> present;
        std::vector<int> expected;  // old file number of each slot 1, 2, ...
    };
    std::vector<int> first16;
    for (int k = 1; k <= 16; ++k)
        first16.push_back(k);
    std::vector<int> with18 = first16;
    with18.push_back(18);
    std::vector<int> all17 = first16;
    all17.push_back(17);
    // In {2, 9, 17} the classes move to slots 1, 2 and 3 in the same order. In with18, numbers 1
    // to 16 stay and 18 moves into slot 17, the last one.
    const Case cases[] = {
        {{1, 3, 4}, {1, 3, 4}}, {{5}, {5}}, {{2, 9, 17}, {2, 9, 17}}, {with18, with18}, {{}, {}},
    };
    for (const Case& c : cases) {
        Harness h;
        for (int k : c.present)
            h.put_file(record::class_file_name(k), class_file(subject_of(k), {"A"}));
        auto r = h.run(" 12");
        SCOPED_TRACE(c.present.size());
        std::vector<std::string> expected_files;
        // Slots count from 1 but the vector from 0, hence expected[s - 1]. For {5}, slot 1 must
        // hold "SUBJECT 5".
        for (std::size_t s = 1; s <= c.expected.size(); ++s) {
            expected_files.push_back(record::class_file_name(static_cast<int>(s)));
            EXPECT_EQ(h.file(record::class_file_name(static_cast<int>(s))),
                      class_file(subject_of(c.expected[s - 1]), {"A"}));
            // Slot s is listed on row 4 + s, and dropping 34 characters leaves the subject, which
            // starts at column 35.
            EXPECT_EQ(h.trimmed_row(4 + static_cast<int>(s)).substr(34),
                      subject_of(c.expected[s - 1]));
        }
        expected_files.push_back("PRINTOPT.PRF");
        // Comparing the whole folder also proves that the old numbers are gone. PRINTOPT.PRF is
        // there because start-up creates it.
        EXPECT_EQ(h.file_names(), expected_files);
        if (c.expected.empty()) {
            EXPECT_EQ(r.waiting_at, "class list");
            EXPECT_EQ(h.text(12, 32, 18), "NO CLASSES ON FILE");
        } else {
            EXPECT_TRUE(r.in_field);
        }
    }
}

TEST(DirectoryScan, AClassBeyondTheSeventeenSlotsIsLeftAlone) {
    Harness h;
    for (int k = 1; k <= 18; ++k)
        h.put_file(record::class_file_name(k), class_file(subject_of(k), {"A"}));
    h.run(" 12");
    // All 17 slots are taken, so number 18 has nowhere to move. It keeps its name and contents and
    // is not listed.
    EXPECT_EQ(h.file("CLASS18.DAT"), class_file(subject_of(18), {"A"}));
    EXPECT_EQ(h.trimmed_row(21).substr(29), "17 . SUBJECT 17");
    EXPECT_EQ(h.trimmed_row(22), "");
}

// A crash leaves temporary files; they are no classes, and start-up removes them once the
// class files have their names. A folder of such a name is left alone.
TEST(DirectoryScan, ALeftoverTemporaryFileIsNoClassAndIsRemoved) {
    Harness h;
    h.put_file("~CLASS01.DAT.NEW", "HALF WRITTEN\r\n");
    h.put_file("~PRINTOPT.PRF.NEW", " 1 \r\n");
    h.put_file("~CLASS02.DAT.SET", "NEXT PERIOD\r\n 0 \r\n");
    std::filesystem::create_directory(h.dir() / "~TEMPFILE.DAT.NEW");
    h.put_file("CLASS02.DAT", class_file("REAL", {"A"}));
    h.put_file("NOTES.NEW", "the teacher's\r\n");
    h.run(" 12");
    EXPECT_EQ(h.trimmed_row(5), std::string(29, ' ') + " 1 . REAL");
    EXPECT_EQ(h.trimmed_row(6), "");
    // NOTES.NEW stays because it lacks the leading tilde. The folder sorts last, as a tilde comes
    // after the capital letters in ASCII.
    EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "NOTES.NEW", "PRINTOPT.PRF",
                                                        "~TEMPFILE.DAT.NEW"}));
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("REAL", {"A"}));
}

TEST(DirectoryScan, FailuresOtherThanAMissingFileAreFatal) {
    struct Case {
        const char* what;
        DiskOp op;
        int code;
        const char* file;
        std::string file_content;
    };
    // The class is number 2 in the first case so that closing the gap calls for a rename. A code
    // of 0 means that no fault is injected: the empty file is itself the failure and is reported
    // as 62.
    const Case cases[] = {
        {"a rename that fails", DiskOp::kRename, code::kPermissionDenied, "CLASS02.DAT",
         "S\r\n 0 \r\n"},
        {"an unreadable drive", DiskOp::kProbe, code::kDriveNotReady, "CLASS02.DAT",
         "S\r\n 0 \r\n"},
        {"an empty class file", DiskOp::kProbe, 0, "CLASS01.DAT", ""},
    };
    for (const Case& c : cases) {
        Harness h;
        h.put_file(c.file, c.file_content);
        if (c.code != 0) h.faults().fail(c.op, 0, c.code);
        auto r = h.run(" ");
        ASSERT_TRUE(r.ended) << c.what;
        EXPECT_EQ(r.outcome.kind, app::Outcome::Kind::kFatal) << c.what;
        EXPECT_NE(r.outcome.report.find(c.code != 0 ? std::to_string(c.code) : "62"),
                  std::string::npos)
            << r.outcome.report;
        // The file must still be there under its old number, with its contents untouched.
        EXPECT_EQ(h.file(c.file), c.file_content) << c.what;
    }
}

TEST(DirectoryScan, ListsAtMostTheFirst40CharactersOfASubject) {
    Harness h;
    h.put_file("CLASS01.DAT", class_file(std::string(40, 'A') + "TOO LONG", {"A"}));
    auto r = h.run(" 12");
    EXPECT_TRUE(r.in_field);
    // Reads one column more than the 40 allowed; the blank in it shows that the subject was cut.
    EXPECT_EQ(h.text(5, 35, 41), std::string(40, 'A') + " ");
}

TEST(ClassList, NumbersLineUpOnTheirLastDigit) {
    // The counts cover lists with one-digit numbers alone, the step from 9 to 10, and the full 17.
    for (int count : {1, 9, 10, 17}) {
        Harness h;
        for (int k = 1; k <= count; ++k) {
            // The last class gets a subject of full width, so the longest line is also tried on
            // the lowest row in use.
            h.put_file(record::class_file_name(k),
                       class_file(k == count ? std::string(40, 'Z') : subject_of(k), {"A"}));
        }
        h.run(" 12");
        SCOPED_TRACE(count);
        EXPECT_EQ(h.text(2, 30, 21), "\xBA  CLASSES ON FILE  \xBA");
        for (int k = 1; k <= count; ++k) {
            const std::string number = std::to_string(k);
            // Numbers end at column 31: 9 starts there and 10 starts at column 30. The check
            // begins one column earlier to catch a stray digit in front.
            const int first = 32 - static_cast<int>(number.size());
            EXPECT_EQ(h.text(4 + k, first - 1, static_cast<int>(number.size()) + 4),
                      " " + number + " . ");
            EXPECT_EQ(h.text(4 + k, 31, 1), number.substr(number.size() - 1));
        }
        EXPECT_EQ(h.text(4 + count, 35, 40), std::string(40, 'Z'));
        EXPECT_EQ(h.trimmed_row(5 + count), "");
        EXPECT_EQ(h.text(23, 1, 80), std::string(80, '\xCD'));
        EXPECT_EQ(h.text(25, 25, 35), "ENTER NUMBER OF CLASS TO RETRIEVE: ");
        EXPECT_EQ(h.attr(25, 25), h.role(ui::Role::kHighlight));
        EXPECT_EQ(h.screen().cursor_col(), 60);
    }
}

}  // namespace
}  // namespace scoreloom::classes
