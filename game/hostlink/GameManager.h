// GameManager: the account watcher. One per process, made on first use; once registered with
// the host, an account change or a logout sends the game back to the menu.
#pragma once

namespace game {

class GameManager {
 public:
  [[nodiscard]] static GameManager& GetInstance();

  // The watcher is registered once per process; a second call only says so.
  bool isRegistered = false;

  void RegisterAccountChangedListener();
  // Both ask the host's interface thread, which hands the switch to the engine.
  void LoadMainScene();
  void LoadLoginScene();

 private:
  GameManager() = default;
};

// The console's GameManager.isRegistered (put back by ResetStatics, as a fresh process has it).
void RegisterGameManager();

}  // namespace game
