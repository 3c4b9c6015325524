// HostLink: the service's answers come on its thread; they log there and post what touches the
// game (the login, the component's flag) to the frame thread through checked references.
#include "game/HostLink.h"

#include "engine/app/Application.h"
#include "engine/app/Preferences.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeBuilder.h"
#include "game/MainThreadDispatcher.h"
#include "game/hostlink/HostActivityAccess.h"
#include "game/hostlink/HostSettings.h"
#include "host/AccountService.h"
#include "host/HostActivity.h"
#include "host/HostServices.h"

#include <functional>
#include <memory>

namespace game {

using engine::Log;

namespace {

// Adapts the service's listener interface to plain callbacks, so that each call site can give
// lambdas; an unset callback is skipped. The error code is dropped and only the message passed on.
class InitHandlers : public host::AccountInitListener {
 public:
  std::function<void()> success;
  std::function<void(const std::string&)> failure;
  void OnSuccess() override {
    if (success) success();
  }
  void OnFailure(int, const std::string& message) override {
    if (failure) failure(message);
  }
};

// The same adapter for the login, whose success also carries the user's record.
class LoginHandlers : public host::LoginListener {
 public:
  std::function<void(const host::UserRecord&)> success;
  std::function<void(const std::string&)> failure;
  void OnSuccess(const host::UserRecord& user) override {
    if (success) success(user);
  }
  void OnFailure(int, const std::string& message) override {
    if (failure) failure(message);
  }
};

class ExitHandlers : public host::ExitListener {
 public:
  void OnExitConfirmed() override {
    // On the frame thread: the preferences are on storage before the game ends.
    RunOnFrameThread([] {
      (void)engine::Preferences::Flush();  // a failure is logged by Flush; leaving goes on
      // Looked up again at this point, since the dialog may have been open for a while and the
      // host's objects can have changed. With both present the service ends the process; otherwise
      // the engine quits by itself.
      host::AccountService* accounts = host::HostServices::accounts();
      host::HostActivity* activity = GetCurrentActivity();
      if (accounts && activity)
        accounts->EndGameProcess(*activity);
      else
        engine::Application::Quit();
    });
  }
};

}  // namespace

void RequestStoragePermissions() {
  host::HostActivity* activity = GetCurrentActivity();
  if (!activity) return;
  // One missing permission is enough to ask for both again.
  if (activity->IsPermissionGranted(kReadStorage) && activity->IsPermissionGranted(kWriteStorage)) return;
  activity->RequestPermissions({kReadStorage, kWriteStorage});
}

// Both members are const, so the host settings must hold their values before a HostLink is
// constructed.
HostLink::HostLink() : appKey(HostSettings::Get().appKey), cpId(HostSettings::Get().cpId) {}

void HostLink::Start() { HandleIniSDKClick(); }

// Runs from Start in each scene that has a HostLink; isInit turns the later calls into no-ops. In
// the editor the service is never contacted from here.
void HostLink::HandleIniSDKClick() {
  Log::Info("qzt HandleIniSDKClick");
  if (engine::Application::isEditor() || isInit) return;
  host::AccountService* accounts = host::HostServices::accounts();
  host::HostActivity* activity = GetCurrentActivity();
  if (!accounts || !activity) {
    Log::Warning("HostLink: no account service is running; the player is not logged in");
    return;
  }
  // The answer can come after the scene is gone, so the callback holds a checked reference instead
  // of `this`.
  engine::Ref<HostLink> self(this);
  auto listener = std::make_shared<InitHandlers>();
  listener->success = [self] {
    Log::Info("qzt SDK OnInitializeSuccess...");
    // The success callback runs on the service's thread; the login, the permission request and the
    // flag are moved to the frame thread.
    MainThreadDispatcher::RunOnMainThread(self, "HostLink's initialisation", [](HostLink& link) {
      link.LoginAIP();
      link.ApplyStoragePermission();
      // Set only inside the posted work, so the flag turns true after the login and the
      // permissions have been asked for.
      isInit = true;
    });
  };
  listener->failure = [](const std::string& message) { Log::Info("qzt OnInitializeFail:{}", HostText(message)); };
  accounts->Initialise(*activity, appKey, cpId, std::move(listener));
}

// Allows one login request at a time for this component. A missing service or activity returns
// before the flag is set, so a later call can try again.
void HostLink::LoginAIP() {
  Log::Info("qzt call HandleLoginButtonClick method");
  if (IsDoLogin) return;
  host::AccountService* accounts = host::HostServices::accounts();
  host::HostActivity* activity = GetCurrentActivity();
  if (!accounts || !activity) return;
  // Set before Login is called, so that an answer arriving at once cannot be overwritten by it.
  IsDoLogin = true;
  engine::Ref<HostLink> self(this);
  // Bookkeeping: a scene already left needs no line.
  auto done = [self] { MainThreadDispatcher::RunOnMainThread(self, "", [](HostLink& link) { link.IsDoLogin = false; }); };
  auto listener = std::make_shared<LoginHandlers>();
  listener->success = [done](const host::UserRecord& user) {
    done();
    Log::Info("qzt login:{}", HostText(user.displayName));
  };
  listener->failure = [done](const std::string&) { done(); };
  accounts->Login(*activity, std::move(listener));
}

void HostLink::ApplyStoragePermission() { RequestStoragePermissions(); }

// Only opens the dialog; the game goes on until ExitHandlers hears a confirmation. The preferences
// are flushed on either way out, there or here.
void HostLink::HandleExitGame() {
  host::AccountService* accounts = host::HostServices::accounts();
  host::HostActivity* activity = GetCurrentActivity();
  if (!accounts || !activity) {
    // Without a host there is no dialog to ask: leave as the menu's own quit does.
    Log::Warning("HostLink: no account service is running; quitting without the exit dialog");
    (void)engine::Preferences::Flush();  // logged by Flush
    engine::Application::Quit();
    return;
  }
  accounts->ShowExitDialog(*activity, std::make_shared<ExitHandlers>());
}

void HostLink::Reflect(engine::TypeBuilder<HostLink>& t) {
  // The inspector learns only whether a key is set, not its value.
  t.ReadOnly("appKey", [](const HostLink& l) { return std::string(l.appKey.empty() ? "(not set)" : "(set, hidden)"); })
      .ReadOnly("cpId", [](const HostLink& l) { return std::string(l.cpId.empty() ? "(not set)" : "(set, hidden)"); })
      .StaticProperty<bool>(
          "isInit", [] { return isInit.load(); }, [](bool v) { isInit = v; })
      .Private("IsDoLogin", &HostLink::IsDoLogin)
      .Method("HandleIniSDKClick", &HostLink::HandleIniSDKClick)
      .Method("LoginAIP", &HostLink::LoginAIP)
      .Method("ApplyStoragePermission", &HostLink::ApplyStoragePermission)
      .Method("HandleExitGame", &HostLink::HandleExitGame);
}

}  // namespace game
