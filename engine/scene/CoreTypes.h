// The registration of the core's component types: Behaviour and Transform.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterCoreTypes();

}  // namespace engine
