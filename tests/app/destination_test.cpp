// The names of the destinations, by which the tests and the terminal tell where the program waits.
#include "app/program.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace scoreloom::app {
namespace {

using ui::Dest;

TEST(Destinations, EachHasANameOfItsOwn) {
    std::set<std::string> names;
    for (int d = 0; d < static_cast<int>(Dest::kCount); ++d) {
        const std::string name = dest_name(static_cast<Dest>(d));
        EXPECT_NE(name, "?") << d;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_STREQ(dest_name(Dest::kMainMenu), "main menu");
    EXPECT_STREQ(dest_name(Dest::kStudentRevision), "student revision");
    EXPECT_STREQ(dest_name(Dest::kCount), "?");
}

}  // namespace
}  // namespace scoreloom::app
