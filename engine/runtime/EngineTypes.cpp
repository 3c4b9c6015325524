// Registers every engine module's component types and console commands, once.
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/ConsoleCommands.h"

#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/CoreTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// Runs each module's type registration once per process. The flag is set before the first call, so
// even a call made from inside a registration returns at once. Core goes first, so Behaviour is
// known before the render types name it as their base.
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

void RegisterConsoleCommands() {
  RegisterUiCommands();
  RegisterAudioCommands();
}

}  // namespace engine
