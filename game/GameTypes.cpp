// The list of the game's component types, registered once at start-up.
#include "game/GameTypes.h"

#include "engine/scene/EngineTypes.h"
#include "engine/scene/TypeRegistry.h"
#include "game/LevelManager.h"

namespace game {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::RegisterEngineTypes();
  RegisterLevelManager();
}

}  // namespace game
