// The exit statuses of the program and of its subcommands, all of them.
#pragma once

namespace scoreloom::platform {

// Unscoped, so that a status is the int that main and the subcommands return.
enum ExitStatus : int {
    kExitDone = 0,       // QUIT, a subcommand that did its work, --help and --version
    kExitFailed = 1,     // a fatal error, a terminal or folder lock refused, a subcommand refused
    kExitUsage = 2,      // a wrong command line
    kExitInternal = 70,  // an exception nobody expected
    kExitBreak = 130,    // the break key, or a signal to stop
};

}  // namespace scoreloom::platform
