// Registers the render module's component types with the type registry.
#include "engine/scene/EngineTypes.h"

namespace engine {

void RegisterRenderTypes() {}

}  // namespace engine
