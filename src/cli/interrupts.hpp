// Interrupts held back while a command changes files.
#pragma once

#include <csignal>

namespace scoreloom::cli {

// Interrupts (SIGINT, SIGTERM, SIGHUP, SIGQUIT) held back while a command changes files: one that
// comes lands when the holder ends, after the files are whole or gone. pending() tells whether one
// has come meanwhile, so that a long task can stop at the next safe point.
class InterruptsHeld {
  public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

    bool pending() const;

  private:
    sigset_t held_{};
    sigset_t before_{};
};

}  // namespace scoreloom::cli
