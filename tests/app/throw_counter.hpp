// The exceptions this test program has thrown, counted by a __cxa_throw of its own.
#pragma once

namespace scoreloom::testing {

// The exceptions thrown since the count was last set back to 0.
int exceptions_thrown();
void reset_exceptions_thrown();

}  // namespace scoreloom::testing
