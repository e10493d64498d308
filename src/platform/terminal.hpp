// The device behind the screen model and the keyboard: a real terminal, or a script in tests.
#pragma once

#include <optional>

#include "platform/keys.hpp"
#include "platform/screen.hpp"

namespace scoreloom::platform {

class Terminal {
  public:
    virtual ~Terminal() = default;

    // Brings what the teacher sees up to date with the screen model.
    virtual void present(const Screen& screen) = 0;
    // Waits for the next key without a time limit. The break key arrives as Key::brk().
    virtual Key wait_key() = 0;
    // Takes a waiting key, if there is one, without waiting.
    virtual std::optional<Key> poll_key() = 0;
    // One short sound of the speaker.
    virtual void beep() = 0;
    // True once the break key was pressed or the program was told to stop from outside, even
    // while no key was being read. Keys queued behind the break are gone.
    virtual bool break_pending() = 0;
    // Whether the display is monochrome; decided by the backend from its settings.
    virtual bool monochrome() const = 0;
    // Told before each wait for a key where the program stands (a screen's name, and whether a
    // field is being typed); tests use it to see where their keys ran out.
    virtual void note_wait(const char* /*where*/, bool /*in_field*/) {}
};

}  // namespace scoreloom::platform
