// LevelManager: the in-memory record of the highest level reached, one holder per process.
#pragma once

namespace game {

class LevelManager {
 public:
  // The single holder, made on first use with curLevel 1.
  static LevelManager& instance();

  // Raises the record to `level` when it is at least the present one.
  void UnLockLevel(int level);
  [[nodiscard]] int GetCurLevel() const { return curLevel; }

  int curLevel = 1;

 private:
  LevelManager() = default;
  static LevelManager* _instance;
};

// Makes LevelManager.curLevel readable from the console.
void RegisterLevelManager();

}  // namespace game
