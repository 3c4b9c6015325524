// The registration of the interface's component types and its console command `click`.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterUiTypes();
void RegisterUiCommands();

}  // namespace engine
