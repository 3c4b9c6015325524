// LevelManager: the level record lives in memory only and is never saved.
#include "game/LevelManager.h"

#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

namespace game {

LevelManager* LevelManager::_instance = nullptr;

LevelManager& LevelManager::instance() {
  if (!_instance) _instance = new LevelManager();  // NOLINT(cppcoreguidelines-owning-memory): lives for the whole process
  return *_instance;
}

void LevelManager::UnLockLevel(int level) {
  if (level >= curLevel) curLevel = level;
}

void RegisterLevelManager() {
  engine::StaticsBuilder(engine::TypeRegistry::Get().RegisterStatics("LevelManager"))
      .StaticProperty<int>(
          "curLevel", [] { return LevelManager::instance().GetCurLevel(); }, [](int v) { LevelManager::instance().curLevel = v; });
}

}  // namespace game
