// The palette roles and their colours on colour and monochrome displays.
#pragma once

#include "platform/screen.hpp"

namespace scoreloom::ui {

enum class Role { kNormal, kHighlight, kAlert, kEmphasis, kTitle, kAlarm };

platform::Attr role_attr(Role role, bool monochrome);

}  // namespace scoreloom::ui
