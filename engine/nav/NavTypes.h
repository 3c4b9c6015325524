// The registration of the navigation module's component types.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterNavTypes();

}  // namespace engine
