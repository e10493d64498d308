// Deleting a class with the renumbering of the files above it, and renaming a subject through
// TEMPFILE.DAT, on a disk.
#include "record/class_changes.hpp"

#include <gtest/gtest.h>

#include "record_fixtures.hpp"

namespace scoreloom::record {
namespace {

using fixtures::Files;
using fixtures::Folder;
using fixtures::one_pupil;
using platform::DiskOp;

// The order fixes the slots: the subject at index s belongs to slot s + 1.
const std::vector<std::string> kSubjects = {"ART", "BIOLOGY", "CHEMISTRY", "DRAMA"};

// The four classes on file and in the directory.
ClassDirectory four_classes(Folder& folder) {
    ClassDirectory d;
    // File and directory entry are made in the same step, so that slot n and the file named for n
    // agree at the start of each test.
    for (std::size_t s = 0; s < kSubjects.size(); ++s) {
        folder.put(class_file_name(static_cast<int>(s) + 1), one_pupil(kSubjects[s]));
        d.add(kSubjects[s]);
    }
    return d;
}

// A record loaded from a slot of the four classes.
ClassRecord loaded_from(Folder& folder, int slot) {
    Files files(folder);
    ClassRecord r;
    // The slot goes into the record before the load, because load_class is handed only the files
    // and the record.
    r.loaded_slot = slot;
    load_class(files.files, r);
    return r;
}

TEST(DeleteClass, TheClassesAboveMoveDownAndTheLoadedClassFollowsItsFile) {
    struct Case {
        int deleted;
        int loaded;  // 0: none
        std::vector<std::string> left;
        int loaded_after;
    };
    // A loaded class above the deleted slot goes down by one: with 2 deleted, DRAMA moves from
    // slot 4 to slot 3. One below it keeps its slot, and 0 stays 0 when nothing is loaded.
    const Case cases[] = {
        {1, 3, {"BIOLOGY", "CHEMISTRY", "DRAMA"}, 2}, {2, 1, {"ART", "CHEMISTRY", "DRAMA"}, 1},
        {2, 4, {"ART", "CHEMISTRY", "DRAMA"}, 3},     {4, 2, {"ART", "BIOLOGY", "CHEMISTRY"}, 2},
        {3, 0, {"ART", "BIOLOGY", "DRAMA"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("deleting " + std::to_string(c.deleted) + ", loaded " +
                     std::to_string(c.loaded));
        Folder folder;
        ClassDirectory d = four_classes(folder);
        ClassRecord r = c.loaded ? loaded_from(folder, c.loaded) : ClassRecord{};
        // Kept from before the deletion, to show that only the slot number of the loaded record
        // changes and not the class it holds.
        const std::string subject = r.subject;
        delete_class(folder.disk(), d, r, c.deleted);

        EXPECT_EQ(d.count, 3);
        // The entries array counts from 0, unlike entry(), so this is the former slot 4, which has
        // to be blank once three classes remain.
        EXPECT_EQ(d.entries[3], "");
        std::vector<std::string> names;
        for (int s = 1; s <= 3; ++s) {
            names.push_back(class_file_name(s));
            EXPECT_EQ(d.entry(s), c.left[static_cast<std::size_t>(s - 1)]);
            // Comparing the contents as well as the names proves that each file moved together
            // with its directory entry.
            EXPECT_EQ(folder.bytes(class_file_name(s)),
                      one_pupil(c.left[static_cast<std::size_t>(s - 1)]));
        }
        EXPECT_EQ(folder.names(), names);
        EXPECT_EQ(r.loaded_slot, c.loaded_after);
        EXPECT_EQ(r.subject, subject);
    }
}

TEST(DeleteClass, TheDeletedLoadedClassIsClearedAndNoLongerLoaded) {
    Folder folder;
    ClassDirectory d = four_classes(folder);
    ClassRecord r = loaded_from(folder, 2);
    // The deleted slot is the loaded one, so there is no file left for the record to follow.
    delete_class(folder.disk(), d, r, 2);
    EXPECT_EQ(r.loaded_slot, 0);
    EXPECT_FALSE(r.loaded());
    EXPECT_EQ(r.student_count, 0);
    EXPECT_EQ(r.roster[0], "");
}

// A rename that fails half-way leaves every entry moved so far naming its file, and the loaded
// slot naming the file of the loaded class.
TEST(DeleteClass, ARenameThatFailsLeavesTheLoadedSlotOnItsOwnFile) {
    Folder folder;
    ClassDirectory d = four_classes(folder);
    ClassRecord r = loaded_from(folder, 3);
    // Deleting class 1 needs three renames. The first turns CLASS02.DAT into CLASS01.DAT; the
    // second, from CLASS03.DAT to CLASS02.DAT, fails, which leaves the gap at 02 in the names
    // below.
    folder.disk().fail(DiskOp::kRename, 2, platform::code::kDriveNotReady);
    EXPECT_THROW(delete_class(folder.disk(), d, r, 1), platform::DiskFailure);
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"CLASS01.DAT", "CLASS03.DAT", "CLASS04.DAT"}));
    EXPECT_EQ(folder.bytes("CLASS01.DAT"), one_pupil("BIOLOGY"));
    EXPECT_EQ(d.entry(1), "BIOLOGY");
    // CHEMISTRY was not moved yet, so the slot must still be 3. Lowering it before its rename
    // succeeded would point the record at CLASS02.DAT, which does not exist at this moment.
    EXPECT_EQ(r.loaded_slot, 3);
    EXPECT_EQ(folder.bytes(class_file_name(r.loaded_slot)), one_pupil(r.subject));
}

TEST(RenameSubject, TheLoadedClassWaitsAsideAndComesBackAsItWas) {
    Folder folder;
    four_classes(folder);
    // The example class replaces ART because it has two students and two assignments, so there is
    // a grade (2, 2) to change.
    folder.put("CLASS01.DAT", testing::example_class_file());
    ClassRecord r = loaded_from(folder, 1);
    r.grade(2, 2) = 99;  // held in memory only: it comes back through TEMPFILE.DAT all the same
    const std::string held = format_class(r);
    // Two sets of files on the same folder keep the saves apart: the rewritten class counts as one
    // save on the first, and setting the loaded class aside counts as none on the second.
    Files files(folder);
    Files aside(folder);
    int rewritten = 0;
    // The callback runs once, while TEMPFILE.DAT still holds the loaded class. By the time the
    // call returns, the record is restored and the temporary file is gone.
    rename_subject(files.files, aside.files, r, 3, "ORGANIC CHEMISTRY", [&] {
        ++rewritten;
        EXPECT_EQ(folder.bytes("TEMPFILE.DAT"), held);
    });
    EXPECT_EQ(rewritten, 1);
    EXPECT_EQ(folder.bytes("CLASS03.DAT"),
              testing::lines({"ORGANIC CHEMISTRY", " 1 ", "PUPIL OF CHEMISTRY", " 0 "}));
    EXPECT_EQ(format_class(r), held);
    EXPECT_EQ(r.loaded_slot, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT",
                                                        "CLASS04.DAT"}));
    EXPECT_EQ(files.saves, 1);
    EXPECT_EQ(aside.saves, 0);
}

TEST(RenameSubject, WithoutAClassToHoldNoTemporaryFileIsMade) {
    struct Case {
        const char* what;
        int loaded;           // 0: none
        bool students;        // the loaded class has students
        std::string subject;  // of the record afterwards
        int students_after;
    };
    // A record is held aside only if it is a different class with students. The loaded class being
    // renamed takes the new subject itself. In the other two cases the record ends up blank,
    // though loaded_slot keeps its value, which is 1 in the last case.
    const Case cases[] = {
        {"the renamed class is the loaded one", 2, true, "BOTANY", 1},
        {"no class is loaded", 0, false, "", 0},
        {"the loaded class has no students", 1, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        four_classes(folder);
        // The file has to be replaced before loaded_from reads it.
        if (c.loaded == 1 && !c.students)
            folder.put("CLASS01.DAT", testing::lines({"EMPTY", " 0 "}));
        ClassRecord r = c.loaded ? loaded_from(folder, c.loaded) : ClassRecord{};
        Files files(folder);
        Files aside(folder);
        rename_subject(files.files, aside.files, r, 2, "BOTANY", [] {});
        // The files placed by put do not enter this count, or the four of four_classes would show
        // here.
        EXPECT_EQ(folder.disk().count(DiskOp::kCreate), 1);  // the save of CLASS02.DAT only
        EXPECT_EQ(folder.bytes("CLASS02.DAT"),
                  testing::lines({"BOTANY", " 1 ", "PUPIL OF BIOLOGY", " 0 "}));
        EXPECT_EQ(r.loaded_slot, c.loaded);
        EXPECT_EQ(r.subject, c.subject);
        EXPECT_EQ(r.student_count, c.students_after);
        EXPECT_EQ(folder.names().size(), 4u);
    }
}

TEST(RenameSubject, AFailedSaveIsNotARewrite) {
    Folder folder;
    four_classes(folder);
    ClassRecord r = loaded_from(folder, 1);
    // With a loaded class that has students, the first create is TEMPFILE.DAT and the second is
    // CLASS02.DAT.
    folder.disk().fail(DiskOp::kCreate, 2, platform::code::kDiskFull);  // the save, after TEMPFILE
    Files files(folder);
    Files aside(folder);
    bool rewritten = false;
    EXPECT_THROW(
        rename_subject(files.files, aside.files, r, 2, "BOTANY", [&] { rewritten = true; }),
        platform::DiskFailure);
    // The callback stands for a completed rewrite, so it must not run when the save throws. The
    // old class file keeps its contents, and the loaded class can still be found in TEMPFILE.DAT.
    EXPECT_FALSE(rewritten);
    EXPECT_EQ(folder.bytes("CLASS02.DAT"), one_pupil("BIOLOGY"));
    EXPECT_EQ(folder.bytes("TEMPFILE.DAT"), one_pupil("ART"));
}

}  // namespace
}  // namespace scoreloom::record
