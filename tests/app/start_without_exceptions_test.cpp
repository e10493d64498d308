// A start-up throws no exception on its way to the title screen, whatever the folder holds: the
// first exception a program throws brings the unwinder and the exception tables of the whole
// program into memory and costs its start a good part of its time (throw_counter.cpp counts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.hpp"
#include "throw_counter.hpp"

namespace scoreloom::app {
namespace {

using testing::Harness;

std::string class_file(int n) {
    return testing::lines({"SUBJECT " + std::to_string(n), " 1 ", "ADAMS, JOHN", " 0 "});
}

// The exceptions thrown from the start until the program first waits for a key.
int throws_until_the_title(Harness& h) {
    int at_title = -1;
    h.on_wait([&](const std::string&, const platform::Screen&) {
        if (at_title < 0) at_title = testing::exceptions_thrown();
    });
    testing::reset_exceptions_thrown();
    const testing::RunResult r = h.run("");
    EXPECT_EQ(r.waiting_at, "start-up");
    return at_title;
}

TEST(StartWithoutExceptions, ThrowsNothingWhateverNumberOfClassesIsOnFile) {
    for (int count : {0, 1, 3, 16, 17}) {
        SCOPED_TRACE(std::to_string(count) + " classes");
        Harness h;
        for (int n = 1; n <= count; ++n)
            h.put_file(record::class_file_name(n), class_file(n));
        h.put_file("PRINTOPT.PRF", " 0 \r\n");
        EXPECT_EQ(throws_until_the_title(h), 0);
        EXPECT_EQ(h.text(12, 37, 9), "SCORELOOM");
    }
}

// Gaps in the numbers and leftovers of a crash ask for work, but still for no exception. (A
// missing print options file is a failure that the general recovery puts right: a first start
// in a new folder takes that way.)
TEST(StartWithoutExceptions, ThrowsNothingOverGapsAndLeftovers) {
    Harness h;
    h.put_file("PRINTOPT.PRF", " 1 \r\n");
    h.put_file("CLASS02.DAT", class_file(2));
    h.put_file("CLASS09.DAT", class_file(9));
    h.put_file("~CLASS01.DAT.NEW", "half a class");
    h.put_file("~CLASS03.DAT.SET", "half a set-up");
    EXPECT_EQ(throws_until_the_title(h), 0);
    EXPECT_EQ(h.file_names(),
              (std::vector<std::string>{"CLASS01.DAT", "CLASS02.DAT", "PRINTOPT.PRF"}));
}

}  // namespace
}  // namespace scoreloom::app
