// The class directory: its changes keep the slots 1 to the class count.
#include "record/class_directory.hpp"

#include <gtest/gtest.h>

namespace scoreloom::record {
namespace {

TEST(Directory, ChangesKeepTheSlotsContiguous) {
    ClassDirectory d;
    d.add("A");
    d.add("B");
    d.add("C");
    d.rename(2, "B2");
    EXPECT_EQ(d.count, 3);
    EXPECT_EQ(d.entry(2), "B2");
    d.remove(1);
    EXPECT_EQ(d.count, 2);
    EXPECT_EQ(d.entry(1), "B2");
    EXPECT_EQ(d.entry(2), "C");
    EXPECT_EQ(d.entries[2], "");
    d.empty();
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(d.entries[0], "");
}

}  // namespace
}  // namespace scoreloom::record
