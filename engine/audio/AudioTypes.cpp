// Registers the audio module's component types with the type registry.
#include "engine/scene/EngineTypes.h"

namespace engine {

void RegisterAudioTypes() {}

}  // namespace engine
