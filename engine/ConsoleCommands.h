// The console commands that need modules above the core: `click` (user interface), `sounds`
// (audio) and `screenshot` (the window backend). Defined in the cribsheet_engine library.
#pragma once

namespace engine {

// Adds them to the console's command table; safe to call more than once.
void RegisterConsoleCommands();

}  // namespace engine
