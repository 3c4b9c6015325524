// LoginSceneScript: the service answers on its thread; the flag is cleared on the frame thread
// through a checked reference, and the switch to the menu goes through the host's interface
// thread to the engine.
#include "game/hostlink/LoginSceneScript.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "game/HostLink.h"
#include "game/MainThreadDispatcher.h"
#include "game/hostlink/GameManager.h"
#include "game/hostlink/HostActivityAccess.h"
#include "game/hostlink/HostSettings.h"
#include "host/AccountService.h"
#include "host/HostServices.h"

#include <memory>

namespace game {

using engine::Log;

namespace {

// Holds no reference to the screen, so an answer that comes after the player has left it does no
// harm.
class InitHandlers : public host::AccountInitListener {
 public:
  void OnSuccess() override {
    Log::Info("SDK OnInitializeSuccess...");
    // Posted, because the answer arrives on the service's thread and the request belongs on the
    // frame thread.
    RunOnFrameThread([] { RequestStoragePermissions(); });
  }
  // A failure is only logged. The next attempt comes when HandleIniSDKClick runs again, as it does
  // at each start of the screen.
  void OnFailure(int, const std::string& message) override { Log::Info("OnInitializeFail:{}", HostText(message)); }
};

class LoginHandlers : public host::LoginListener {
 public:
  // Takes a Ref and not a raw pointer, since the screen may be destroyed while the login is still
  // waiting.
  explicit LoginHandlers(engine::Ref<LoginSceneScript> screen) : screen_(std::move(screen)) {}
  void OnSuccess(const host::UserRecord& user) override {
    // Called first on success and on failure alike, so either answer lets the start button send a
    // new request.
    Done();
    Log::Info("OnLoginSuccess:{}", HostText(user.displayName));
    // Two hops: to the host's interface thread, then from there to the frame thread, where the
    // scene may be switched. Calling LoadScene directly here would run it on the wrong thread.
    RunOnUiThread([] {
      Log::Info("RunOnUiThread");
      RunOnFrameThread([] { engine::SceneManager::LoadScene("0_Menu"); });
    });
  }
  void OnFailure(int, const std::string& message) override {
    Done();
    Log::Info("OnLoginFail:{}", HostText(message));
  }

 private:
  // Bookkeeping: a screen already left (the login opened the menu) needs no line.
  void Done() {
    // IsDoLogin is read and set on the frame thread by the button's handler, so it is cleared
    // there too and not on the service's thread.
    MainThreadDispatcher::RunOnMainThread(screen_, "", [](LoginSceneScript& s) { s.IsDoLogin = false; });
  }
  engine::Ref<LoginSceneScript> screen_;
};

}  // namespace

// Copied once at construction into const members; both are empty if the settings could not be
// read.
LoginSceneScript::LoginSceneScript() : appKey(HostSettings::Get().loginAppKey), cpId(HostSettings::Get().loginCpId) {}

void LoginSceneScript::Start() {
  // Whatever scene came before (an exam that the host left), the start button must be clickable.
  engine::Input::SetLockState(engine::CursorLockMode::None);
  engine::Input::SetCursorVisible(true);
  engine::GameObject* start = engine::GameObject::Find("StartButton");
  StartButton = start ? start->GetComponent<engine::ui::Button>() : nullptr;
  if (StartButton)
    StartButton->onClick.AddListener(*this, [this] { HandleLoginButtonClick(); });
  else
    Log::Error("LoginSceneScript: no button on an object named 'StartButton'; the player cannot log in");
  // Runs even when no button was found, so the account service is still initialised and the
  // account watcher still registered.
  HandleIniSDKClick();
  GameManager::GetInstance().RegisterAccountChangedListener();
}

void LoginSceneScript::HandleIniSDKClick() {
  Log::Info("HandleIniSDKClick");
  host::AccountService* accounts = host::HostServices::accounts();
  host::HostActivity* activity = GetCurrentActivity();
  // Both are needed, as the activity is passed by reference below. A run without a host ends here
  // with a warning and the screen stays usable.
  if (!accounts || !activity) {
    Log::Warning("LoginSceneScript: no account service is running");
    return;
  }
  accounts->Initialise(*activity, appKey, cpId, std::make_shared<InitHandlers>());
}

void LoginSceneScript::HandleLoginButtonClick() {
  Log::Info("call HandleLoginButtonClick method");
  // A second press while a request is waiting is dropped, so one login at a time is under way.
  if (IsDoLogin) return;
  host::AccountService* accounts = host::HostServices::accounts();
  host::HostActivity* activity = GetCurrentActivity();
  // Leaves before the flag is set, so a later press tries again.
  if (!accounts || !activity) {
    Log::Warning("LoginSceneScript: no account service is running; nobody can log in");
    return;
  }
  // Set before the call, because the answer may come before Login returns. Set afterwards, it
  // could overwrite the clearing done by LoginHandlers and block the button for good.
  IsDoLogin = true;
  accounts->Login(*activity, std::make_shared<LoginHandlers>(engine::Ref<LoginSceneScript>(this)));
}

// The key and the id are exposed only as "(set, hidden)" or "(not set)": enough to see whether the
// settings were read, without showing a secret in the console.
void LoginSceneScript::Reflect(engine::TypeBuilder<LoginSceneScript>& t) {
  t.Private("StartButton", &LoginSceneScript::StartButton)
      .Private("IsDoLogin", &LoginSceneScript::IsDoLogin)
      .ReadOnly("appKey", [](const LoginSceneScript& s) { return std::string(s.appKey.empty() ? "(not set)" : "(set, hidden)"); })
      .ReadOnly("cpId", [](const LoginSceneScript& s) { return std::string(s.cpId.empty() ? "(not set)" : "(set, hidden)"); })
      .Method("HandleIniSDKClick", &LoginSceneScript::HandleIniSDKClick)
      .Method("HandleLoginButtonClick", &LoginSceneScript::HandleLoginButtonClick);
}

}  // namespace game
