// Why a command does not do what it was asked, as it tells it on the error stream.
#pragma once

#include <string>

namespace scoreloom::cli {

// A refusal: the problem, and where in the command's input it is ("line 7", "row 3"; empty when
// nowhere in particular).
struct Refusal {
    std::string where;
    std::string problem;
    bool cannot_show = false;  // a character the screens cannot show
};

}  // namespace scoreloom::cli
