// GameManager: the watcher's events come on the service's thread and go on to the host's
// interface thread, then to the frame thread, where the scene is switched.
#include "game/hostlink/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "game/hostlink/HostActivityAccess.h"
#include "host/AccountService.h"
#include "host/HostServices.h"

#include <memory>

namespace game {

using engine::Log;

namespace {

class AccountWatcher : public host::AccountListener {
 public:
  void OnAccountChanged(const host::UserRecord&) override { GameManager::GetInstance().LoadMainScene(); }
  void OnLoggedOut() override { GameManager::GetInstance().LoadLoginScene(); }
};

}  // namespace

GameManager& GameManager::GetInstance() {
  // Process-wide; the watcher's handlers (on the service's thread) only call its loads.
  static GameManager instance;
  return instance;
}

void RegisterGameManager() {
  engine::StaticsBuilder(engine::TypeRegistry::Get().RegisterStatics("GameManager"))
      .StaticProperty<bool>(
          "isRegistered", [] { return GameManager::GetInstance().isRegistered; },
          [](bool v) { GameManager::GetInstance().isRegistered = v; });
}

void GameManager::RegisterAccountChangedListener() {
  if (isRegistered) {
    Log::Info("注册监听了，不需要再注册了！");
    return;
  }
  host::AccountService* accounts = host::HostServices::accounts();
  if (!accounts) {
    Log::Warning("GameManager: no account service is running; account changes are not watched");
    return;
  }
  isRegistered = true;
  accounts->RegisterAccountWatcher(std::make_shared<AccountWatcher>());
}

void GameManager::LoadMainScene() {
  RunOnUiThread([] {
    Log::Info("准备切换游戏主界面了");
    RunOnFrameThread([] { engine::SceneManager::LoadScene("0_Menu"); });
  });
}

void GameManager::LoadLoginScene() {
  RunOnUiThread([] {
    Log::Info("准备切换切换到登录页面");
    RunOnFrameThread([] { engine::SceneManager::LoadScene("0_Menu"); });
  });
}

}  // namespace game
