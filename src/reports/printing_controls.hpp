// The controls shown while a report prints: the printing option bar and the status row.
#pragma once

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::reports {

// Rule on row 23; P AUSE, R ESUME, A BORT on row 25 from column 18.
void printing_option_bar(shell::App& app);
// "PRINTING" at row 12, column 37 in alert colours.
void printing_status(shell::App& app);

}  // namespace scoreloom::reports
