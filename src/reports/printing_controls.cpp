// Drawing the printing option bar and the printing status.
#include "reports/printing_controls.hpp"

#include "shell/app.hpp"
#include "shell/kit.hpp"

namespace scoreloom::reports {

using shell::App;

void printing_option_bar(App& app) {
    shell::rule(app, 23);
    app.console.locate(25, 18);
    shell::option_item(app, "PAUSE");
    app.console.write_repeated(' ', 15);
    shell::option_item(app, "RESUME");
    app.console.write_repeated(' ', 15);
    shell::option_item(app, "ABORT");
}

void printing_status(App& app) {
    app.console.locate(12, 37);
    shell::write_in(app, shell::Role::kAlert, "PRINTING");
}

}  // namespace scoreloom::reports
