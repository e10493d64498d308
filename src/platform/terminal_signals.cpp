// The terminal backend's signals: which are taken over, their handlers, the terminal given back
// on a fatal signal, and the handlers of before put back.
#include "platform/terminal_signals.hpp"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include "platform/enum_table.hpp"

namespace scoreloom::platform::terminal_signals {
namespace {

volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_winch = 0;
volatile std::sig_atomic_t g_continued = 0;

std::atomic<bool> g_active{false};

void on_break(int) {
    g_break = 1;
}

void on_winch(int) {
    g_winch = 1;
}

void on_continue(int) {
    g_continued = 1;
}

// The signals the program takes as its own while the terminal is active, each with the handler
// that sets its flag. A stop (SIGTSTP) is not among them: curses' own handler gives the terminal
// back before the program stops and takes it again when it continues.
enum class OwnSignal { kInterrupt, kTerminate, kHangUp, kResize, kContinue, kCount };
struct OwnRow {
    OwnSignal which;
    int number;
    void (*handler)(int);
};
constexpr EnumTable<OwnSignal, OwnRow> kOwnSignals = {{
    {OwnSignal::kInterrupt, SIGINT, on_break},
    {OwnSignal::kTerminate, SIGTERM, on_break},
    {OwnSignal::kHangUp, SIGHUP, on_break},
    {OwnSignal::kResize, SIGWINCH, on_winch},
    {OwnSignal::kContinue, SIGCONT, on_continue},
}};
static_assert(rows_match_enum(kOwnSignals, &OwnRow::which));

// Their actions before the terminal started, row for row.
std::array<struct sigaction, kOwnSignals.size()> g_previous{};

// Signals whose default action ends the program on the spot: the terminal is given back before
// that action is taken. Those taken over (a core dump by default) replace whatever handler was
// there, which is then called in turn; the others are taken only when nothing handles them,
// since a handler that was there may have use for them (a profiler's SIGPROF). One that was
// ignored stays ignored.
struct FatalRow {
    int number;
    bool taken_over;
};
constexpr FatalRow kFatalSignals[] = {
    {SIGQUIT, true},  {SIGILL, true},     {SIGTRAP, true},  {SIGABRT, true},
    {SIGBUS, true},   {SIGFPE, true},     {SIGSEGV, true},  {SIGSYS, true},
    {SIGXCPU, true},  {SIGPIPE, false},   {SIGALRM, false}, {SIGUSR1, false},
    {SIGUSR2, false}, {SIGVTALRM, false}, {SIGPROF, false}, {SIGXFSZ, false},
};
constexpr std::size_t kFatalCount = std::size(kFatalSignals);

// Their actions before, and which of them have the program's handler, row for row.
struct sigaction g_previous_fatal[kFatalCount];
bool g_fatal_installed[kFatalCount] = {};

// What a fatal signal's handler writes and sets to give the terminal back, prepared at start:
// the bytes that end the program's modes, and the terminal settings from before.
char g_restore_bytes[kRestoreBytesMax];
std::size_t g_restore_length = 0;
termios g_shell_settings{};
bool g_have_shell_settings = false;
// A stack for the handlers, so that they run even when the program's stack has overflowed.
alignas(16) char g_signal_stack[64 * 1024];

std::size_t fatal_slot(int sig) {
    for (std::size_t i = 0; i < kFatalCount; ++i) {
        if (kFatalSignals[i].number == sig) return i;
    }
    return 0;
}

// Async-signal-safe: write, tcsetattr, sigaction, raise and the handler of before only.
void on_fatal_signal(int sig, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    if (g_active.load()) {
        std::size_t done = 0;
        while (done < g_restore_length) {
            const ssize_t n = write(STDOUT_FILENO, g_restore_bytes + done, g_restore_length - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (g_have_shell_settings) tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_settings);
    }
    // The signal then takes the course it would have taken without the terminal: the handler
    // that was there before (a sanitizer's report, say), or the default action, which the
    // signal raised here (held until this handler returns) then meets.
    const struct sigaction& previous = g_previous_fatal[fatal_slot(sig)];
    sigaction(sig, &previous, nullptr);
    errno = saved_errno;
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction != nullptr) {
            previous.sa_sigaction(sig, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
        return;
    }
    raise(sig);
}

void install_fatal_handlers() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack{};
        stack.ss_sp = g_signal_stack;
        stack.ss_size = sizeof g_signal_stack;
        sigaltstack(&stack, nullptr);
    }
    struct sigaction fatal {};
    fatal.sa_sigaction = on_fatal_signal;
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (std::size_t i = 0; i < kFatalCount; ++i) {
        g_fatal_installed[i] = false;
        const int sig = kFatalSignals[i].number;
        if (sigaction(sig, nullptr, &g_previous_fatal[i]) != 0) continue;
        const struct sigaction& previous = g_previous_fatal[i];
        const bool by_default = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_DFL;
        const bool ignored = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN;
        if (ignored || (!kFatalSignals[i].taken_over && !by_default)) continue;
        g_fatal_installed[i] = sigaction(sig, &fatal, nullptr) == 0;
    }
}

}  // namespace

void save_actions() {
    for (std::size_t i = 0; i < kOwnSignals.size(); ++i) {
        sigaction(kOwnSignals[i].number, nullptr, &g_previous[i]);
    }
}

void keep_shell_settings() {
    g_have_shell_settings = tcgetattr(STDIN_FILENO, &g_shell_settings) == 0;
}

void set_restore_bytes(std::string_view bytes) {
    g_restore_length = std::min(bytes.size(), sizeof g_restore_bytes);
    std::memcpy(g_restore_bytes, bytes.data(), g_restore_length);
}

// Installed after curses started, replacing the handlers curses put in (for SIGINT and SIGTERM
// they end the program on the spot). No SA_RESTART: a signal must end a wait for input. A
// resize is taken by the program itself (it reads the new size and tells curses). A stop
// (SIGTSTP) is curses' own: its handler gives the terminal back before the program stops and
// takes it again when it continues; the program then puts back what curses does not (the keypad
// mode) and draws the whole screen anew, since whatever ran meanwhile has drawn over it.
void install_handlers() {
    for (const OwnRow& row : kOwnSignals) {
        struct sigaction action {};
        action.sa_handler = row.handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(row.number, &action, nullptr);
    }
    install_fatal_handlers();
}

void restore_actions() {
    for (std::size_t i = 0; i < kOwnSignals.size(); ++i) {
        sigaction(kOwnSignals[i].number, &g_previous[i], nullptr);
    }
    for (std::size_t i = 0; i < kFatalCount; ++i) {
        if (g_fatal_installed[i]) {
            sigaction(kFatalSignals[i].number, &g_previous_fatal[i], nullptr);
        }
        g_fatal_installed[i] = false;
    }
}

bool active() {
    return g_active.load();
}

void set_active() {
    g_active.store(true);
}

bool take_active() {
    return g_active.exchange(false);
}

void clear_flags() {
    g_break = 0;
    g_winch = 0;
    g_continued = 0;
}

bool break_signalled() {
    return g_break != 0;
}

bool resize_signalled() {
    return g_winch != 0;
}

bool continue_signalled() {
    return g_continued != 0;
}

void take_resize() {
    g_winch = 0;
}

void take_continue() {
    g_continued = 0;
}

sigset_t flag_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const OwnRow& row : kOwnSignals)
        sigaddset(&set, row.number);
    return set;
}

}  // namespace scoreloom::platform::terminal_signals
