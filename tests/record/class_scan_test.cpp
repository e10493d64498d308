// The directory made anew from the folder: the classes left, renumbered, and the loaded class
// kept clear of every other class's file.
#include "record/class_scan.hpp"

#include <gtest/gtest.h>

#include "record_fixtures.hpp"

namespace scoreloom::record {
namespace {

// A folder holding the class files of these numbers, each of the subject "CLASS n"; the record
// loaded from the number given (0: none).
struct Case {
    const char* what;
    std::vector<int> numbers;
    int loaded;
    int count;        // classes listed after the scan
    int loaded_then;  // the loaded slot after it, 0 when the record is cleared
};

TEST(Rescan, ListsWhatTheFolderHoldsAndKeepsTheLoadedClassOffOtherFiles) {
    std::vector<int> all_but_1;
    for (int n = 2; n <= 18; ++n)
        all_but_1.push_back(n);
    for (const Case& c : {
             Case{"its file moves down", {2, 3}, 3, 2, 2},
             Case{"its file stays", {1, 3}, 1, 2, 1},
             Case{"its file gone, its slot taken by another", {2, 3}, 1, 2, 3},
             Case{"its file gone, its slot free", {1}, 2, 1, 2},
             Case{"its file gone and every slot taken", all_but_1, 1, 17, 0},
             Case{"nothing loaded", {4}, 0, 1, 0},
         }) {
        SCOPED_TRACE(c.what);
        fixtures::Folder folder;
        for (int n : c.numbers)
            folder.put(class_file_name(n), testing::class_file("CLASS " + std::to_string(n), {}));
        ClassDirectory directory;
        for (int s = 1; s <= 5; ++s)
            directory.add("STALE " + std::to_string(s));
        ClassRecord record;
        if (c.loaded != 0) {
            record.subject = "LOADED";
            record.loaded_slot = c.loaded;
        }
        rescan_directory(folder.disk(), directory, record);
        ASSERT_EQ(directory.count, c.count);
        for (int s = 1; s <= c.count; ++s) {
            const std::string subject = "CLASS " + std::to_string(c.numbers[s - 1]);
            EXPECT_EQ(directory.entry(s), subject);
            EXPECT_EQ(folder.bytes(class_file_name(s)), testing::class_file(subject, {}));
        }
        EXPECT_EQ(record.loaded_slot, c.loaded_then);
        EXPECT_EQ(record.subject, c.loaded != 0 && c.loaded_then != 0 ? "LOADED" : "");
    }
}

}  // namespace
}  // namespace scoreloom::record
