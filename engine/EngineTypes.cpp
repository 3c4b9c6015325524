// Registers every engine component type once; the game registers its own after this.
#include "engine/scene/EngineTypes.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

void RegisterEngineTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterCoreTypes();
  RegisterPhysicsTypes();
  RegisterNavTypes();
  RegisterAnimTypes();
  RegisterAudioTypes();
  RegisterUiTypes();
  RegisterRenderTypes();
}

}  // namespace engine
