#pragma once
// The desktop entry: a GLFW window with a GL ES 3 context, the mouse as the
// pointer, keys as key events, and a frame loop capped at 100 frames per second.

#include "engine/platform/Platform.h"

namespace tare {

// Opens the window and runs the game until it is closed. Returns the process
// exit code: 0 after a normal close, 1 when no window can be opened or the
// game cannot start.
int RunDesktop(LaunchOptions options, const GameHooks& hooks);

}  // namespace tare
