// `scoreloom history` and `scoreloom restore` on a folder whose history the store wrote: the rows
// of every change and of one class, the restore of a class that is there and of one that is gone,
// a history damaged by hand, and the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>

#include "cli/cli.hpp"
#include "cli_fixtures.hpp"
#include "platform/disk.hpp"
#include "platform/folder_lock.hpp"
#include "record/class_file.hpp"
#include "record/history.hpp"
#include "support/harness.hpp"

namespace scoreloom::testing {
namespace {

namespace fs = std::filesystem;

// 1988-10-02 14:05:09 UTC, and a second more for each change after it.
constexpr std::int64_t kFirstChange = 591804309;

// The parameters run student, then assignment, the reverse of record's grade(assignment, student).
// The grade is set on a fresh example_class(), so calls do not add up: after with_grade(2, 2, 87),
// with_grade(1, 1, kExcused) holds BAKER's grade at 78 again.
std::string with_grade(int student, int assignment, long grade) {
    record::ClassRecord r = example_class();
    r.grade(assignment, student) = grade;
    return record::format_class(r);
}

// Builds a history directly through record::HistoryRecording, with a clock the test controls, and
// reads it back through the commands. The harness, its disk and the clock are members, and gtest
// makes a new fixture for each test, so times start over at kFirstChange.
class HistoryCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // The When column in local time: the tests' own zone is UTC.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // The same folder run_cli works on, so what change() records here is what the commands
        // find.
        disk = platform::make_posix_disk(h.dir().string());
    }
    // One operation as the program makes it: entries, then the class files, then the commit.
    void change(const std::vector<record::ClassChange>& changes,
                const std::function<void()>& write) {
        // One recording reads the clock once: the first save of a class leaves two entries, the
        // class as found and the save, both at 14:05:09, and the next recording is at 14:05:10. An
        // extra reading would shift the times the tests expect.
        record::HistoryRecording r(*disk, *disk, [this] { return clock++; });
        // Must come before write(): a ClassChange carries only the new content, so the class as it
        // was can be taken only from the file while it is still unchanged. That is the state
        // "found on file" stands for.
        r.record(changes);
        write();
        r.commit();
    }
    // The after content is nullopt when the operation leaves no class, as for a delete or an
    // erase. A class moved to another number also needs moved_to, which the caller sets.
    static record::ClassChange of(record::ChangeKind kind, const std::string& file,
                                  const std::optional<std::string>& after) {
        record::ClassChange c;
        c.kind = kind;
        c.file = file;
        c.after = after;
        // A new class has no earlier state, so its history opens with "new class" and no "found on
        // file" entry before it.
        c.new_class = kind == record::ChangeKind::kNewClass;
        return c;
    }
    void save(const std::string& file, const std::string& after,
              record::ChangeKind kind = record::ChangeKind::kSaved) {
        // The same bytes go to the history and to the class file, so the two agree once the change
        // is committed.
        change({of(kind, file, after)}, [&] { h.put_file(file, after); });
    }
    Ran history(const std::vector<std::string>& args = {}) {
        std::vector<std::string> all{"history"};
        all.insert(all.end(), args.begin(), args.end());
        return run_cli(h, all);
    }
    Ran restore(const std::vector<std::string>& args) {
        std::vector<std::string> all{"restore"};
        all.insert(all.end(), args.begin(), args.end());
        return run_cli(h, all);
    }

    Harness h;
    std::unique_ptr<platform::Disk> disk;
    // Handed out and then advanced by one second in change(), so it holds the time of the next
    // change.
    std::int64_t clock = kFirstChange;
};

TEST_F(HistoryCommands, EveryChangeNewestFirstWithItsTimeClassSubjectAndWords) {
    h.put_file("CLASS01.DAT", example_class_file());
    save("CLASS01.DAT", with_grade(2, 2, 87));
    save("CLASS02.DAT", class_file("ART", {"CRUZ, ANA"}), record::ChangeKind::kNewClass);
    record::ClassRecord deleted = example_class();
    record::delete_student(deleted, 2);
    deleted.grade(2, 2) = 0;
    // The change says only that the class was revised; no student is named. The words "student
    // BAKER, MARY deleted" have to come from comparing this content with the 87 version saved
    // before it.
    save("CLASS01.DAT", record::format_class(deleted), record::ChangeKind::kRevised);
    // ART deleted: its file goes and nothing is above it.
    change({of(record::ChangeKind::kDeleted, "CLASS02.DAT", std::nullopt)},
           [&] { fs::remove(h.dir() / "CLASS02.DAT"); });
    const Ran ran = history();
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    // Ids run in one sequence across the classes: 1 and 2 for CLASS01.DAT, 3 for CLASS02.DAT, 4
    // for CLASS01.DAT again, 5 for CLASS02.DAT. The last row still names ART although its file is
    // gone.
    EXPECT_EQ(split_lines(ran.out),
              (std::vector<std::string>{
                  "Id\tWhen\tClass\tSubject\tChange",
                  "5\t1988-10-02 14:05:12\tCLASS02.DAT\tART\tclass deleted",
                  "4\t1988-10-02 14:05:11\tCLASS01.DAT\tALGEBRA I\tstudent BAKER, MARY deleted",
                  "3\t1988-10-02 14:05:10\tCLASS02.DAT\tART\tnew class",
                  "2\t1988-10-02 14:05:09\tCLASS01.DAT\tALGEBRA I\tsaved: 1 grade changed",
                  "1\t1988-10-02 14:05:09\tCLASS01.DAT\tALGEBRA I\tfound on file",
              }));
}

TEST_F(HistoryCommands, AClassesChangesThingByThingWithWasAndNowAndOneStudentsLines) {
    h.put_file("CLASS01.DAT", class_file("ART", {"CRUZ, ANA"}));
    h.put_file("CLASS02.DAT", example_class_file());
    save("CLASS02.DAT", with_grade(2, 2, 87));
    save("CLASS02.DAT", with_grade(1, 1, record::kExcused));
    // The argument is a class number, so 2 means CLASS02.DAT. CLASS01.DAT is on file but never
    // recorded, which is why the ids of class 2 start at 1.
    const std::vector<std::string> all = split_lines(history({"2"}).out);
    EXPECT_EQ(all[0], "Id\tWhen\tStudent\tAssignment\tWas\tNow");
    // Newest first: the last save (ADAMS excused, BAKER's 87 put back to 78), then the first.
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[1], "3\t1988-10-02 14:05:10\tADAMS, JOHN\tHOMEWORK 1 (09/08/88)\t85\tEX");
    EXPECT_EQ(all[2], "3\t1988-10-02 14:05:10\tBAKER, MARY\tQUIZ 1 (09/15/88)\t87\t78");
    EXPECT_EQ(all[3], "2\t1988-10-02 14:05:09\tBAKER, MARY\tQUIZ 1 (09/15/88)\t78\t87");
    // The found entry comes last: everything the class held, as added.
    EXPECT_EQ(all.back(), "1\t1988-10-02 14:05:09\tBAKER, MARY\tQUIZ 1 (09/15/88)\t\t78");
    // The header, three changed grades (two in the last save, one in the first), and nine lines
    // for the class as found: its subject, two students, two assignments and four grades.
    EXPECT_EQ(all.size(), 1u + 3u + 9u);
    const Ran baker = history({"2", "--student", "BAKER, MARY"});
    EXPECT_EQ(baker.status, 0);
    for (const std::string& line : split_lines(baker.out)) {
        // The header is printed with --student too and names no student.
        if (line.rfind("Id\t", 0) == 0) continue;
        EXPECT_NE(line.find("\tBAKER, MARY\t"), std::string::npos) << line;
    }
    EXPECT_EQ(split_lines(baker.out).size(), 1u + 2u + 3u);  // 2 saves, found: name and 2 grades
    // Class 1 has no history yet: the header only.
    EXPECT_EQ(history({"1"}).out, "Id\tWhen\tStudent\tAssignment\tWas\tNow\n");
}

TEST_F(HistoryCommands, TheSubjectFindsAClassThatIsGone) {
    h.put_file("CLASS01.DAT", example_class_file());
    save("CLASS01.DAT", with_grade(2, 2, 87));
    change({of(record::ChangeKind::kErased, "CLASS01.DAT", std::nullopt)},
           [&] { fs::remove(h.dir() / "CLASS01.DAT"); });
    const Ran ran = history({"--subject", "ALGEBRA I"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    const std::vector<std::string> lines = split_lines(ran.out);
    ASSERT_GE(lines.size(), 2u);
    // The student and assignment fields are empty because the line is about the class itself: its
    // subject stands under Was, and Now is empty since the erase left nothing.
    EXPECT_EQ(lines[1], "3\t1988-10-02 14:05:10\t\t\tALGEBRA I\t");
    // A class number is looked up among the files on file, not in the history, so with the only
    // file erased the number fails where the subject succeeds.
    EXPECT_EQ(history({"1"}).err,
              "scoreloom: history: there is no class 1 (0 classes are on file)\n");
    const Ran none = history({"--subject", "GEOMETRY"});
    // A subject unknown to the history is an error, unlike a class on file with no history yet,
    // which gives the header and nothing else.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err,
              "scoreloom: history: no class of the subject \"GEOMETRY\" is in the history\n");
}

TEST_F(HistoryCommands, RestoreReplacesTheClassByteForByteAndIsItselfAChangeThatCanBeUndone) {
    h.put_file("CLASS01.DAT", example_class_file());
    save("CLASS01.DAT", with_grade(2, 2, 87));
    const std::string before_restore = h.file("CLASS01.DAT");
    // Run before the real restore, on the same change, so that the unchanged file can be checked
    // first.
    const Ran dry = restore({"--dry-run", "1"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out,
              "CLASS01.DAT would be replaced by ALGEBRA I as it stood after change 1 (1988-10-02 "
              "14:05:09) (a dry run: nothing is written)\n");
    EXPECT_EQ(h.file("CLASS01.DAT"), before_restore);
    const Ran ran = restore({"1"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out,
              "Restored CLASS01.DAT: ALGEBRA I as it stood after change 1 (1988-10-02 "
              "14:05:09)\n");
    EXPECT_EQ(h.file("CLASS01.DAT"), example_class_file());
    const std::vector<std::string> rows = split_lines(history().out);
    // The header and three changes: found, saved, restored. The dry run left no entry of its own,
    // or there would be five lines.
    ASSERT_EQ(rows.size(), 4u);
    // The match starts at the class column because the command is not given the fixture's clock,
    // so the time of its entry is not known here.
    EXPECT_NE(rows[1].find("\tCLASS01.DAT\tALGEBRA I\trestored from 1"), std::string::npos);
    // The restore undone by restoring the change before it.
    EXPECT_EQ(restore({"2"}).status, 0);
    EXPECT_EQ(h.file("CLASS01.DAT"), before_restore);
}

TEST_F(HistoryCommands, AClassThatIsGoneComesBackAsTheNextClassAndNotPastSeventeen) {
    h.put_file("CLASS01.DAT", example_class_file());
    h.put_file("CLASS02.DAT", class_file("ART", {"CRUZ, ANA"}));
    save("CLASS01.DAT", with_grade(2, 2, 87));
    // ALGEBRA I deleted, ART renumbered into its place.
    record::ClassChange moved =
        of(record::ChangeKind::kMoved, "CLASS02.DAT", class_file("ART", {"CRUZ, ANA"}));
    // The change is filed under the name the class had, and moved_to gives the name it takes.
    moved.moved_to = "CLASS01.DAT";
    // Both changes go into one recording, as the renumbering is part of the delete; the writes
    // then follow in the same order, freeing the name CLASS01.DAT before ART takes it.
    change({of(record::ChangeKind::kDeleted, "CLASS01.DAT", std::nullopt), moved}, [&] {
        fs::remove(h.dir() / "CLASS01.DAT");
        fs::rename(h.dir() / "CLASS02.DAT", h.dir() / "CLASS01.DAT");
    });
    // Change 3 is the delete itself, so it has no content to bring back. Change 2, the last state
    // with a class in it, is the one to name.
    const Ran gone = restore({"3"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err,
              "scoreloom: restore: change 3 left no class (class deleted): restore "
              "the change before it\n");
    const Ran ran = restore({"2"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // ART now holds CLASS01.DAT, so with one class on file the restored one becomes number 2. It
    // does not push ART out of its old place.
    EXPECT_EQ(h.file("CLASS02.DAT"), with_grade(2, 2, 87));
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("ART", {"CRUZ, ANA"}));
    const Ran list = history({"--subject", "ALGEBRA I"});
    // Four tabs in a row after the time mean no student, no assignment and no old value: the
    // subject appears where there was no class.
    EXPECT_NE(list.out.find("\t\t\t\tALGEBRA I\n"), std::string::npos) << list.out;
    // Deleted again, then with 17 classes on file it has no place.
    change({of(record::ChangeKind::kDeleted, "CLASS02.DAT", std::nullopt)},
           [&] { fs::remove(h.dir() / "CLASS02.DAT"); });
    // With ART still in CLASS01.DAT, numbers 2 to 17 bring the folder to exactly 17 classes. Their
    // subjects differ from ALGEBRA I, so the class being restored still counts as gone.
    for (int k = 2; k <= 17; ++k)
        h.put_file(record::class_file_name(k), class_file("C" + std::to_string(k), {"X"}));
    const Ran full = restore({"2"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err,
              "scoreloom: restore: the class is gone and 17 classes are on file "
              "already, the most a folder holds\n");
    EXPECT_FALSE(h.exists("CLASS18.DAT"));
}

TEST_F(HistoryCommands, RestoreIsRefusedWhileTheFolderIsInUseAndForAChangeNotThere) {
    h.put_file("CLASS01.DAT", example_class_file());
    save("CLASS01.DAT", with_grade(2, 2, 87));
    {
        // Held to the end of the block only; the restores below need the folder free to reach
        // their own refusals.
        const platform::FolderLock program(h.dir().string());
        const Ran ran = restore({"1"});
        EXPECT_EQ(ran.status, 1);
        EXPECT_NE(ran.err.find("this folder is in use by SCORELOOM"), std::string::npos);
        EXPECT_EQ(h.file("CLASS01.DAT"), with_grade(2, 2, 87));
    }
    const Ran none = restore({"9"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "scoreloom: restore: there is no change 9 in the history\n");
    // With this file in the folder a set-up counts as unfinished. Change 1 exists and the folder
    // is no longer locked, so the file alone is the cause of the refusal.
    h.put_file("~PERIOD.SET", " 1 \r\n");
    const Ran waiting = restore({"1"});
    EXPECT_EQ(waiting.status, 1);
    EXPECT_NE(waiting.err.find("set-up is still to be finished"), std::string::npos);
    EXPECT_EQ(h.file("CLASS01.DAT"), with_grade(2, 2, 87));
}

TEST_F(HistoryCommands, AWrongCommandLineIsStatusTwoWithItsUsage) {
    // No class file or history is put in the folder, so these are refused on their arguments
    // alone. Among them, 0 is not a class number, a number and --subject cannot be combined, and
    // --student needs a class to look in.
    const std::vector<std::vector<std::string>> wrong = {
        {"history", "x"},
        {"history", "0"},
        {"history", "1", "2"},
        {"history", "1", "--subject", "ART"},
        {"history", "--student", "A"},
        {"history", "--subject"},
        {"history", "--all"},
        {"restore"},
        {"restore", "1", "2"},
        {"restore", "--force", "1"},
        {"restore", "one"},
    };
    for (const std::vector<std::string>& args : wrong) {
        const Ran ran = run_cli(h, args);
        // Status 2 is kept for a wrong command line; a well-formed command that cannot be carried
        // out, such as restoring a change that is not there, ends with 1.
        EXPECT_EQ(ran.status, 2) << args.back();
        const std::vector<std::string> lines = split_lines(ran.err);
        ASSERT_EQ(lines.size(), 2u) << ran.err;
        // The second line must show the usage of the command that was typed, so it is matched
        // against the first argument.
        EXPECT_EQ(lines[1].rfind("Usage: scoreloom " + args[0], 0), 0u) << ran.err;
        EXPECT_EQ(ran.out, "");
    }
}

TEST_F(HistoryCommands, AHistoryDamagedByHandShowsWhatItCanReadAndSaysWhere) {
    h.put_file("CLASS01.DAT", example_class_file());
    save("CLASS01.DAT", with_grade(2, 2, 87));
    // The log's length after changes 1 and 2 is the offset where change 3, the save of 88, begins.
    const auto end_of_two = fs::file_size(h.dir() / "HISTORY/000001.LOG");
    save("CLASS01.DAT", with_grade(2, 2, 88));
    save("CLASS01.DAT", with_grade(2, 2, 89));
    std::string log = h.file("HISTORY/000001.LOG");
    // The byte lies 40 into change 3, and the XOR is sure to alter it. The length stays the same,
    // so change 4 is still where it was and can be found after the damaged stretch.
    log[end_of_two + 40] = static_cast<char>(log[end_of_two + 40] ^ 0x55);
    h.put_file("HISTORY/000001.LOG", log);
    const Ran all = history();
    EXPECT_EQ(all.status, 1);
    // Change 4 is listed although change 3 is lost: its row needs its own words, not the content
    // it was built on.
    EXPECT_EQ(split_lines(all.out).size(), 1u + 3u);  // found, 87, 89
    EXPECT_EQ(all.err, "scoreloom: history: HISTORY/000001.LOG is damaged at byte " +
                           std::to_string(end_of_two) +
                           " (125 bytes passed over); what could be read is shown\n");
    const Ran one = history({"1"});
    EXPECT_EQ(one.status, 1) << one.err;
    EXPECT_NE(one.out.find("\t78\t87\n"), std::string::npos);
    // The change built on the lost one cannot be shown either: one line says both.
    EXPECT_EQ(split_lines(one.out).size(), 1u + 1u + 9u);
    EXPECT_EQ(one.err, "scoreloom: history: HISTORY/000001.LOG is damaged at byte " +
                           std::to_string(end_of_two) +
                           " (125 bytes passed over); and 1 more problem; what could be read is "
                           "shown\n");
    // A history that cannot be read at all: one line.
    fs::remove_all(h.dir() / "HISTORY");
    // A plain file under the folder's name makes the whole history unreadable, not just one log in
    // it.
    h.put_file("HISTORY", "not a folder");
    const Ran unreadable = history();
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(split_lines(unreadable.err).size(), 1u);
    EXPECT_NE(unreadable.err.find("the history cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace scoreloom::testing
