// SaveLoadManager: a small save file (the level reached and a scene name) in the data folder.
// Nothing in the game uses it yet; it is kept sound for when something does.
#pragma once

#include "engine/core/ReflectFwd.h"
#include "engine/core/Status.h"

#include <string>

namespace game {

struct GameData {
  int level = 0;
  std::string sceneName;

  static void Reflect(engine::RecordBuilder<GameData>& r);
};

class SaveLoadManager {
 public:
  // The data folder's "tqxSaveData.json".
  [[nodiscard]] static std::string getSaveFilePath();
  // Replaces the file's content, atomically; a failure is logged and returned.
  static engine::Status SaveGameData(const GameData& data);
  // The saved record; a fresh one when there is no file. A corrupt or truncated file gives a
  // fresh record too, with one warning naming the file, which is kept beside as ".bad".
  [[nodiscard]] static GameData LoadGameData();
};

}  // namespace game
