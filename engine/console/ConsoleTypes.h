// The class-wide values the console reads and writes besides the components' own:
// Time, Screen, Input and Application.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterConsoleTypes();

}  // namespace engine
