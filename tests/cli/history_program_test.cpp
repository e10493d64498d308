// The grade history as a teacher meets it: the real program driven with keys, and then
// `scoreloom history` and `scoreloom restore` run on its folder. Grades changed and saved are
// shown with their old and new values; a deleted student, assignment and class, the next marking
// period and ERASE ALL are each undone byte for byte; a kill at any step of a save leaves the class
// and its history agreeing; a history that cannot be written fails the save on the recovery
// screens with the class file unchanged; a history damaged by hand stops nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "cli_fixtures.hpp"
#include "maintenance/maintenance_fixtures.hpp"
#include "record/class_file.hpp"
#include "record/history.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"
#include "ui/app.hpp"

namespace scoreloom::testing {
namespace {

namespace fs = std::filesystem;
using Call = FaultyCalls::Call;
using maintenance::fixtures::kClass1;
using maintenance::fixtures::kClass2;
using maintenance::fixtures::kClass3;
using maintenance::fixtures::Moment;
using maintenance::fixtures::moments_of;
using maintenance::fixtures::three_classes;

// A class loaded from its number, back at the main menu.
std::string load(int k) {
    return " 12" + std::to_string(k) + "<ret>m";
}

// The rows of `scoreloom history` after its header, each split at its tabs.
std::vector<std::vector<std::string>> rows_of(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = split_lines(out);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = lines[i].find('\t', start)) != std::string::npos;
             start = tab + 1) {
            fields.push_back(lines[i].substr(start, tab - start));
        }
        fields.push_back(lines[i].substr(start));
        rows.push_back(fields);
    }
    return rows;
}

// The Id of the row of `scoreloom history` with that subject and change, newest first.
std::string id_of(const Harness& h, const std::string& subject, const std::string& change) {
    for (const auto& row : rows_of(run_cli(h, {"history"}).out)) {
        if (row.size() == 5 && row[3] == subject && row[4] == change) return row[0];
    }
    ADD_FAILURE() << "no change " << change << " of " << subject;
    return "0";
}

// The class files of the folder, by name.
std::map<std::string, std::string> class_files(const Harness& h) {
    std::map<std::string, std::string> files;
    for (const std::string& name : h.file_names()) {
        if (platform::matches_class_pattern(name)) files[name] = h.file(name);
    }
    return files;
}

TEST(HistoryOfTheProgram, GradesTypedChangedAndSavedAreShownWithTheirOldAndNewValues) {
    Harness h;
    h.put_file("CLASS01.DAT", example_class_file());
    // A new assignment and both students' grades on it, saved with item 7.
    auto r = h.run(load(1) + "210/02/88<ret>QUIZ 2<ret>20<ret><ret>P70<ret>71<ret> 7");
    ASSERT_EQ(r.waiting_at, "save data");
    // ADAMS, JOHN's HOMEWORK 1 revised from 85 to 90 on the grade sheet: saved at once.
    r = h.run(load(1) + "42e1<ret>C1<ret>y90<ret>");
    ASSERT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");

    const Ran all = run_cli(h, {"history"});
    EXPECT_EQ(all.status, 0) << all.err;
    const auto rows = rows_of(all.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][4], "1 grade changed");
    EXPECT_EQ(rows[1][4], "saved: QUIZ 2 (10/02/88) added");
    EXPECT_EQ(rows[2][4], "found on file");
    for (const auto& row : rows) {
        EXPECT_EQ(row[2], "CLASS01.DAT");
        EXPECT_EQ(row[3], "ALGEBRA I");
    }

    const Ran one = run_cli(h, {"history", "1"});
    EXPECT_EQ(one.status, 0) << one.err;
    const auto lines = rows_of(one.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0][0], rows[0][0]);
    EXPECT_EQ(std::vector<std::string>(lines[0].begin() + 2, lines[0].end()),
              (std::vector<std::string>{"ADAMS, JOHN", "HOMEWORK 1 (09/08/88)", "85", "90"}));
    EXPECT_EQ(
        std::vector<std::string>(lines[1].begin() + 2, lines[1].end()),
        (std::vector<std::string>{"", "QUIZ 2 (10/02/88)", "", "QUIZ 2 (10/02/88) weight 20"}));
    EXPECT_EQ(std::vector<std::string>(lines[2].begin() + 2, lines[2].end()),
              (std::vector<std::string>{"ADAMS, JOHN", "QUIZ 2 (10/02/88)", "", "70"}));
    EXPECT_EQ(std::vector<std::string>(lines[3].begin() + 2, lines[3].end()),
              (std::vector<std::string>{"BAKER, MARY", "QUIZ 2 (10/02/88)", "", "71"}));
    // BAKER, MARY's lines only: her grade on QUIZ 2, and what the class held of her when found.
    const auto baker = rows_of(run_cli(h, {"history", "1", "--student", "BAKER, MARY"}).out);
    ASSERT_EQ(baker.size(), 4u);
    for (const auto& line : baker)
        EXPECT_EQ(line[2], "BAKER, MARY");
}

// What a teacher undoes, each with restore, byte for byte.
TEST(HistoryOfTheProgram, EachDestructiveOperationIsUndoneByRestoreByteForByte) {
    struct Case {
        const char* what;
        std::string keys;
        bool drive = false;
        // subject -> the change whose state is brought back
        std::vector<std::pair<std::string, std::string>> undo;
    };
    const std::vector<Case> cases = {
        {"a student deleted", load(1) + "42c2<ret>nypm", false, {{"ALGEBRA I", "found on file"}}},
        {"an assignment deleted",
         load(1) + "43c1<ret>nnnypm",
         false,
         {{"ALGEBRA I", "found on file"}}},
        {"a class deleted, the class after it renumbered",
         " 44c2<ret>nypm",
         false,
         {{"BIOLOGY", "found on file"}}},
        {"the next marking period",
         " 82Pca<ret> ",
         true,
         {{"ALGEBRA I", "found on file"},
          {"BIOLOGY", "found on file"},
          {"CHEMISTRY", "found on file"}}},
        {"every class erased",
         " 83p ",
         false,
         {{"ALGEBRA I", "found on file"},
          {"BIOLOGY", "found on file"},
          {"CHEMISTRY", "found on file"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        three_classes(h);
        if (c.drive) h.use_drive('A');
        const std::map<std::string, std::string> before = class_files(h);
        const auto r = h.run(c.keys);
        EXPECT_EQ(r.waiting_at, "main menu");
        EXPECT_NE(class_files(h), before);
        for (const auto& [subject, change] : c.undo) {
            const Ran ran = run_cli(h, {"restore", id_of(h, subject, change)});
            EXPECT_EQ(ran.status, 0) << ran.err;
        }
        // Every class back; a class that had gone comes back as the next class.
        std::map<std::string, std::string> expected = before;
        if (std::string(c.what).find("class deleted") != std::string::npos) {
            expected = {
                {"CLASS01.DAT", kClass1}, {"CLASS02.DAT", kClass3}, {"CLASS03.DAT", kClass2}};
        }
        EXPECT_EQ(class_files(h), expected);
        // And the program starts on them as on any classes.
        EXPECT_EQ(h.run(" ").class_count, 3);
    }
}

// A save killed at every one of its steps: the class file and its history agree afterwards, in
// the history the command reads and at the next save of the program started again.
TEST(HistoryOfTheProgram, AKillAtAnyStepOfASaveLeavesTheClassAndItsHistoryAgreeing) {
    const std::string saved = [] {
        record::ClassRecord r = example_class();
        r.grade(1, 1) = 99;
        return record::format_class(r);
    }();
    auto changed = [](long grade) {
        return [grade](ui::App& app) {
            app.record = example_class();
            app.record.grade(1, 1) = grade;
        };
    };
    for (const bool history_there : {false, true}) {
        SCOPED_TRACE(history_there ? "a history there already" : "the first change recorded");
        auto start = [&](Harness& h) {
            h.put_file("PRINTOPT.PRF", " 0 \r\n");
            h.put_file("CLASS01.DAT", example_class_file());
            if (history_there) h.run(" 7", changed(50));
            h.calls().clear_journal();
        };
        Harness whole;
        start(whole);
        whole.run(" 7", changed(99));
        const std::vector<std::string> journal = whole.calls().journal();
        // The entry written and flushed, the class file's steps, the mark.
        ASSERT_GE(journal.size(), 10u);
        EXPECT_EQ(journal.back(), "fsync 000001.LOG");
        for (const Moment& at : moments_of(journal)) {
            SCOPED_TRACE("killed before " + at.entry + " #" + std::to_string(at.occurrence));
            Harness h;
            start(h);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                h.calls().before_entry(at.entry, at.occurrence, [] { ::raise(SIGKILL); });
                h.run(" 7", changed(99));
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            const std::string on_file = h.file("CLASS01.DAT");
            ASSERT_TRUE(on_file == saved || on_file == (history_there ? [] {
                record::ClassRecord r = example_class();
                r.grade(1, 1) = 50;
                return record::format_class(r);
            }()
                                                                     : example_class_file()));
            // The history the command reads: its last change is the class on file.
            const Ran listed = run_cli(h, {"history", "1"});
            EXPECT_EQ(listed.status, 0) << listed.err;
            auto disk = platform::make_posix_disk(h.dir().string());
            record::FolderHistory read = record::read_history(*disk);
            if (read.classes.empty()) {
                EXPECT_FALSE(history_there);
                EXPECT_EQ(on_file, example_class_file());
            } else {
                ASSERT_EQ(read.classes.size(), 1u);
                const record::ClassHistory& c = read.classes[0];
                EXPECT_TRUE(c.damage.empty());
                EXPECT_EQ(c.content(c.entries.size() - 1), on_file);
                const bool landed = on_file == saved;
                EXPECT_EQ(c.entries.back().words == "saved: 1 grade changed" &&
                              c.content(c.entries.size() - 1) == saved,
                          landed);
            }
            // The program started again saves on top: the history follows, one entry more.
            const std::size_t entries = read.classes.empty() ? 0 : read.classes[0].entries.size();
            h.calls().heal();
            h.run(" 7", changed(77));
            read = record::read_history(*disk);
            ASSERT_EQ(read.classes.size(), 1u);
            const record::ClassHistory& c = read.classes[0];
            EXPECT_EQ(c.content(c.entries.size() - 1), h.file("CLASS01.DAT"));
            EXPECT_EQ(c.entries.size(), entries == 0 ? 2u : entries + 1);
            EXPECT_EQ(c.entries.back().words, "saved: 1 grade changed");
        }
    }
}

// A history that cannot be written fails the save before the class file is touched, on the
// program's own recovery screens; once the disk is right, R saves again from the start.
TEST(HistoryOfTheProgram, AFullDiskOrAReadOnlyHistoryFailsTheSaveWithTheClassFileUnchanged) {
    struct Case {
        const char* what;
        std::function<void(Harness&)> fault;
        int row;
        int col;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a full disk", [](Harness& h) { h.calls().set_space_left(40); }, 14, 35, "DISK FULL"},
        {"a read-only history folder",
         [](Harness& h) {
             h.calls().fail(Call::kOpen, 0, EROFS, "000001.LOG");
             h.calls().fail(Call::kMkdir, 0, EROFS);
         },
         14, 22, "PROBLEM WITH DESTINATION DRIVE OR DISK"},
        {"a log that cannot be read",
         [](Harness& h) { h.calls().fail(Call::kRead, 0, EIO, "000001.LOG"); }, 14, 22,
         "PROBLEM WITH DESTINATION DRIVE OR DISK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("PRINTOPT.PRF", " 0 \r\n");
        h.put_file("CLASS01.DAT", example_class_file());
        h.run(" 7", [](ui::App& app) { app.record = example_class(); });  // the log exists
        const std::string log = h.file("HISTORY/000001.LOG");
        auto change = [&](ui::App& app) {
            app.record = example_class();
            app.record.grade(2, 2) = 87;
            c.fault(h);
        };
        auto r = h.run(" 7", change);
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.text(c.row, c.col, static_cast<int>(c.message.size())), c.message);
        EXPECT_EQ(h.file("CLASS01.DAT"), example_class_file());
        EXPECT_EQ(h.file("HISTORY/000001.LOG"), log);
        // The disk put right while the recovery screen waits, R saves again from the start.
        h.on_wait([&](const std::string& where, const platform::Screen&) {
            if (where == "recovery") h.calls().heal();
        });
        r = h.run(" 7r", change);
        h.on_wait({});
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
        const auto rows = rows_of(run_cli(h, {"history"}).out);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][4], "saved: 1 grade changed");
    }
    // A revision screen's save, under the general recovery: the same, with its own screen.
    Harness h;
    h.put_file("CLASS01.DAT", example_class_file());
    auto r = h.run(load(1) + "42e1<ret>C1<ret>y90<ret>",
                   [&](ui::App&) { h.calls().fail(Call::kMkdir, 0, EROFS); });
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
    EXPECT_EQ(h.file("CLASS01.DAT"), example_class_file());
    EXPECT_TRUE(h.history_names().empty());
}

// The next marking period and ERASE ALL whose history cannot be written change no class file:
// the set-up stops before its mark, the erase before its first deletion.
TEST(HistoryOfTheProgram, ASetUpOrAnEraseWhoseHistoryCannotBeWrittenChangesNoClass) {
    for (const std::string keys : {" 82Pca<ret>", " 83p"}) {
        SCOPED_TRACE(keys);
        Harness h;
        three_classes(h);
        h.use_drive('A');
        const std::map<std::string, std::string> before = class_files(h);
        h.calls().fail(Call::kMkdir, 0, EROFS);
        const auto r = h.run(keys);
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        EXPECT_EQ(class_files(h), before);
        EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "CLASS02.DAT",
                                                            "CLASS03.DAT", "PRINTOPT.PRF"}));
        EXPECT_EQ(r.class_count, 3);
    }
}

TEST(HistoryOfTheProgram, AHistoryDamagedByHandStopsNeitherStartNorSave) {
    Harness h;
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    h.put_file("CLASS01.DAT", example_class_file());
    h.run(" 7", [](ui::App& app) { app.record = example_class(); });
    // Every byte of the log's middle changed.
    std::string log = h.file("HISTORY/000001.LOG");
    for (std::size_t i = 8; i + 8 < log.size(); ++i)
        log[i] = static_cast<char>(log[i] ^ 0x5A);
    h.put_file("HISTORY/000001.LOG", log);
    // Start-up never reads the history, even one that cannot be read at all.
    h.calls().fail(Call::kOpen, 0, EIO, "000001.LOG");
    const int opened = h.calls().count(Call::kOpen, "000001.LOG");
    const int listed = h.calls().count(Call::kList, ".");
    auto r = h.run(" ");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(r.class_count, 1);
    EXPECT_EQ(h.calls().count(Call::kOpen, "000001.LOG"), opened);
    EXPECT_EQ(h.calls().count(Call::kList, "."), listed + 1);  // the leftovers' look only
    h.calls().heal();
    r = h.run(" 7", [](ui::App& app) {
        app.record = example_class();
        app.record.grade(2, 2) = 87;
    });
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
    const Ran ran = run_cli(h, {"history"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err.rfind("scoreloom: history: HISTORY/000001.LOG is damaged at byte 0 (", 0), 0u)
        << ran.err;
    // The save after the damage found its class anew, and stands.
    const auto rows = rows_of(ran.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][4], "saved: 1 grade changed");
    EXPECT_EQ(rows[1][4], "found on file");
}

// The other operations that write class files: each a change in the history, in words.
TEST(HistoryOfTheProgram, NewClassesAddedStudentsARenameAndAnImportAreRecorded) {
    Harness h;
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    auto r = h.run(" 11GEOMETRY<ret>1EUCLID<ret>HYPATIA<ret><ret>p ");
    EXPECT_EQ(r.waiting_at, "main menu");
    r = h.run(load(1) + "5NOETHER<ret><ret>pm");
    EXPECT_EQ(r.waiting_at, "main menu");
    r = h.run(" 44c1<ret>yGEOMETRY I<ret>m");
    EXPECT_EQ(r.waiting_at, "main menu");
    std::istringstream in("CURIE\n");
    EXPECT_EQ(run_cli(h, {"import", "BIOLOGY", "/dev/null"}).status, 1);  // holds no names
    const std::string names = (h.dir() / "names.txt").string();
    maintenance::fixtures::put(names, "CURIE\n");
    EXPECT_EQ(run_cli(h, {"import", "BIOLOGY", names}).status, 0);
    const auto rows = rows_of(run_cli(h, {"history"}).out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{rows[0][2], rows[0][3], rows[0][4]}),
              (std::vector<std::string>{"CLASS02.DAT", "BIOLOGY", "imported"}));
    EXPECT_EQ((std::vector<std::string>{rows[1][2], rows[1][3], rows[1][4]}),
              (std::vector<std::string>{"CLASS01.DAT", "GEOMETRY I",
                                        "subject GEOMETRY renamed GEOMETRY I"}));
    EXPECT_EQ(rows[2][4], "student NOETHER added");
    EXPECT_EQ(rows[3][4], "new class");
    EXPECT_EQ(h.history_names(), (std::vector<std::string>{"000001.LOG", "000002.LOG"}));
}

// A class file made private keeps a private history: its log takes the class file's bits.
TEST(HistoryOfTheProgram, ALogHasThePermissionBitsOfItsClassFile) {
    for (const fs::perms bits :
         {fs::perms::owner_read | fs::perms::owner_write,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        Harness h;
        h.put_file("CLASS01.DAT", example_class_file());
        fs::permissions(h.dir() / "CLASS01.DAT", bits);
        h.run(" 7", [](ui::App& app) { app.record = example_class(); });
        EXPECT_EQ(fs::status(h.dir() / "HISTORY/000001.LOG").permissions(), bits);
        EXPECT_EQ(fs::status(h.dir() / "CLASS01.DAT").permissions(), bits);
    }
}

}  // namespace
}  // namespace scoreloom::testing
