// The console commands of the modules above the console itself: `click` (the interface) and
// `sounds` (audio). Each lives in its module; this registers them all.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterConsoleCommands();

}  // namespace engine
