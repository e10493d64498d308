// The recovery handlers: what the teacher sees when a disk or printer operation fails.
#pragma once

#include "ui/gateway.hpp"

namespace scoreloom::ui {

struct App;
enum class Handler;

// Makes a handler the one that receives the next failure.
void arm(App& app, Handler handler);

// Runs the armed handler for a failure. Returns how the interrupted operation goes on, or throws
// Transfer to restart another operation, or FatalError when nothing recovers.
Resumption handle_failure(App& app, const Failure& failure);

// Empties the class record and its loaded slot: what a load that was given up leaves.
void forget_loaded_class(App& app);

}  // namespace scoreloom::ui
