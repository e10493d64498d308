// Holding interrupts back with the thread's signal mask, and looking at the ones that came.
#include "cli/interrupts.hpp"

#include <pthread.h>

namespace scoreloom::cli {

namespace {

// The signals that interrupt a command.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t interrupt_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kInterrupts)
        sigaddset(&set, sig);
    return set;
}

}  // namespace

InterruptsHeld::InterruptsHeld() : held_(interrupt_signals()) {
    pthread_sigmask(SIG_BLOCK, &held_, &before_);
}

InterruptsHeld::~InterruptsHeld() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

bool InterruptsHeld::pending() const {
    sigset_t waiting;
    if (sigpending(&waiting) != 0) return false;
    for (int sig : kInterrupts) {
        if (sigismember(&waiting, sig) != 1) continue;
        // A signal that is ignored (nohup) stays pending while held, but ends nothing.
        struct sigaction action {};
        if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        return true;
    }
    return false;
}

}  // namespace scoreloom::cli
