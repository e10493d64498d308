// The signals the terminal backend takes over: the break, a resize and a continue as flags for
// the key reader, and the terminal given back before a fatal signal takes its course.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string_view>

namespace scoreloom::platform::terminal_signals {

// Keeps the actions of the signals the terminal takes as its own (the break's, a resize's and a
// continue's) as they are before curses starts, to be put back by restore_actions.
void save_actions();

// What a fatal signal's handler writes and sets to give the terminal back: the terminal settings
// as they are now, kept before curses changes them, and the bytes that end the program's modes
// (at most kRestoreBytesMax of them).
void keep_shell_settings();
inline constexpr std::size_t kRestoreBytesMax = 512;
void set_restore_bytes(std::string_view bytes);

// Installs the handlers, after curses has put in its own: the break, a resize and a continue
// only set their flags (and end a wait for input: no SA_RESTART); the fatal signals give the
// terminal back while it is active.
void install_handlers();

// Puts back every action that save_actions kept and install_handlers replaced.
void restore_actions();

// Whether the terminal is taken over: set once it is, cleared by whoever gives it back first.
bool active();
void set_active();
// Clears the mark and answers whether it was set: true for exactly one caller.
bool take_active();

// The flags the handlers set. The break stays set; a resize and a continue are taken by the key
// reader.
void clear_flags();
bool break_signalled();
bool resize_signalled();
bool continue_signalled();
void take_resize();
void take_continue();

// The signals that set those flags, to be held back between the last look at the flags and a
// wait for input, so that none slips through.
sigset_t flag_signals();

}  // namespace scoreloom::platform::terminal_signals
