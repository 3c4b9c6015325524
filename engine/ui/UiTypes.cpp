// Registers the ui module's component types with the type registry.
#include "engine/scene/EngineTypes.h"

namespace engine {

void RegisterUiTypes() {}

}  // namespace engine
