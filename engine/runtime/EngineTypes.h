// The registration of every engine module's component types, in one call; the game registers
// its own after this.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterEngineTypes();

}  // namespace engine
