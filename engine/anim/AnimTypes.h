// The registration of the animation module's component types.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterAnimTypes();

}  // namespace engine
