// Load and Save class on a disk: the record to its class file and back, byte for byte.
#include "record/class_store.hpp"

#include <gtest/gtest.h>

#include "record_fixtures.hpp"

namespace scoreloom::record {
namespace {

using fixtures::Files;
using fixtures::Folder;
using platform::DiskOp;

TEST(StoreClass, SavesToTheFileOfTheLoadedSlotAndLoadsItBack) {
    Folder folder;
    Files files(folder);
    ClassRecord r = testing::example_class();
    // The slot in the record picks the file: 3 gives CLASS03.DAT. The list of names below has to
    // hold that one file, so a save that leaves a second file behind fails here too.
    r.loaded_slot = 3;
    save_class(files.files, r);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"CLASS03.DAT"});
    EXPECT_EQ(folder.bytes("CLASS03.DAT"), testing::example_class_file());
    EXPECT_EQ(files.saves, 1);

    ClassRecord loaded;
    // The load takes its file from the slot already in the record, so the slot is set before the
    // call and must still be 3 after it.
    loaded.loaded_slot = 3;
    load_class(files.files, loaded);
    EXPECT_EQ(format_class(loaded), testing::example_class_file());
    EXPECT_EQ(loaded.pending_count, 2);
    EXPECT_EQ(loaded.loaded_slot, 3);
    EXPECT_EQ(files.no_students, 0);
    // The saved file and the loaded one were both closed, none left open.
    EXPECT_EQ(folder.disk().count(DiskOp::kClose), 2);
}

TEST(StoreClass, ALoadWithoutAssignmentsLeavesNoBatchWaiting) {
    Folder folder;
    folder.put("CLASS01.DAT", fixtures::one_pupil("ART"));
    Files files(folder);
    ClassRecord r;
    r.loaded_slot = 1;
    // Values left over from a former class. The file holds no assignments, so the load has to
    // bring the count of 3 back to 0 and the 'N' back to 'Y'.
    r.pending_count = 3;
    r.grades_recorded = 'N';
    load_class(files.files, r);
    EXPECT_EQ(r.subject, "ART");
    EXPECT_EQ(r.name(1), "PUPIL OF ART");
    EXPECT_EQ(r.pending_count, 0);
    EXPECT_EQ(r.grades_recorded, 'Y');
}

TEST(StoreClass, AClassWithoutStudentsIsToldAndReadNoFurther) {
    Folder folder;
    folder.put("CLASS01.DAT", testing::lines({"EMPTY", " 0 ", " 0 "}));
    Files files(folder);
    ClassRecord r;
    r.loaded_slot = 1;
    load_class(files.files, r);
    EXPECT_EQ(files.no_students, 1);
    EXPECT_EQ(r.subject, "EMPTY");
    EXPECT_EQ(r.student_count, 0);
}

TEST(StoreClass, TheCallerHearsOfASaveBeforeItsFileIsCreated) {
    Folder folder;
    folder.put("CLASS01.DAT", fixtures::one_pupil("ART"));
    // The first create fails, so the save ends in a DiskFailure and the old file must still hold
    // its former bytes.
    folder.disk().fail(DiskOp::kCreate, 1, platform::code::kPermissionDenied);
    DiskLines lines(folder.disk());
    int creates_before = -1;
    ClassFiles files{folder.disk(), lines, [] {},
                     [&] { creates_before = folder.disk().count(DiskOp::kCreate); }};
    ClassRecord r = testing::example_class();
    EXPECT_THROW(save_class(files, r), platform::DiskFailure);
    // A value of -1 would mean that the caller was not told, and 1 that it was told after a
    // create.
    EXPECT_EQ(creates_before, 0);
    EXPECT_EQ(folder.bytes("CLASS01.DAT"), fixtures::one_pupil("ART"));
}

}  // namespace
}  // namespace scoreloom::record
