// Registers every game component type with the engine's type registry.
#pragma once

namespace game {

// Safe to call more than once; registers the engine's types first.
void RegisterGameTypes();

}  // namespace game
