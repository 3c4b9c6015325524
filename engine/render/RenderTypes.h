// The registration of the render module's component types.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterRenderTypes();

}  // namespace engine
