// VantoAdScript: every show creates a fresh listener whose handlers log on the service's thread
// and post anything that touches the game to the frame thread, holding checked references.
// The answer advertisement freezes game time before it asks, and the first event that ends it
// (reward, skip, failure, close) posts the unfreeze.
#include "game/advertising/VantoAdScript.h"

#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeBuilder.h"
#include "game/FoundOutTrigger.h"
#include "game/KeySearching.h"
#include "game/MainMenu.h"
#include "game/MainThreadDispatcher.h"
#include "game/PlayerMode.h"
#include "game/TeacherController.h"
#include "game/Timer.h"
#include "game/advertising/AdListeners.h"
#include "game/hostlink/HostActivityAccess.h"
#include "game/hostlink/HostSettings.h"
#include "host/AdService.h"
#include "host/HostServices.h"

#include <memory>

namespace game {

using engine::GameObject;
using engine::Log;

namespace {

// Gives null both when no object has that name and when the object lacks a T, so callers check one
// result for either case.
template <typename T>
T* FindOn(const char* objectName) {
  GameObject* o = GameObject::Find(objectName);
  return o ? o->GetComponent<T>() : nullptr;
}

// Callers ask for the service before they freeze time or set a request flag, so the early return
// on null leaves nothing to undo. `what` only names the advertisement in the log.
host::AdService* Service(const char* what) {
  host::AdService* ads = host::HostServices::ads();
  if (!ads) Log::Error("VantoAdScript: no advertising service is running; {} is not shown", what);
  return ads;
}

// With prefix "qzt 播放失败+", code 5 and message "no fill" this gives "qzt 播放失败+5 no fill". HostText
// drops control characters from the service's message and cuts it at 200 characters, so it stays
// on one log line.
std::string Failure(const char* prefix, int code, const std::string& message) {
  return fmt::format("{}{} {}", prefix, code, HostText(message));
}

// Unscaled seconds the answer advertisement may keep the exam frozen without a word from the
// service (it shows for 5 s, and a skip or the reward comes by then).
constexpr float kAnswerAdPatience = 20.0f;

// True for the first call only: the first of an advertisement's ending events.
using EndFlag = std::shared_ptr<std::atomic<bool>>;
// exchange sets the flag and returns its old value in one atomic step. When an event on the
// service's thread and Update on the frame thread arrive together, exactly one of them gets true.
bool FirstEnd(const EndFlag& ended) { return !ended->exchange(true); }

}  // namespace

VantoAdScript::VantoAdScript() : appKey(HostSettings::Get().appKey) {}

void VantoAdScript::Start() {
  initAd();
  contrl = FindOn<TeacherController>("Teacher");
  // The menu has no teacher; only an exam without one is a fault worth an error.
  if (!contrl) {
    // A PlayerMode in the scene marks it as an exam. In either case contrl stays null, and
    // ContinueGame checks for that.
    if (GameObject::FindObjectOfType<PlayerMode>())
      Log::Error("没有 teachercontrl");
    else
      Log::Info("没有 teachercontrl");
  }
}

// A null answerEnded means no freeze is being watched. The deadline is in unscaled time because
// scaled time stands still during the freeze: an advertisement asked for at 100 s is given up at
// the first Update from 120 s on. If an event ended it earlier, the flag is already set and this
// only drops the pointer.
void VantoAdScript::Update() {
  if (!answerEnded || engine::Time::unscaledTime < answerDeadline) return;
  // Taking the flag here makes a later skip, failure or close do nothing. A late reward still
  // delivers the answer, but no longer touches the time scale.
  if (FirstEnd(answerEnded)) {
    Log::Warning("VantoAdScript: the answer advertisement has not ended after {:.0f} s; game time goes on", kAnswerAdPatience);
    if (!PlayerMode::isPause && !PlayerMode::winCondition) engine::Time::SetTimeScale(1);
  }
  answerEnded.reset();
}

bool VantoAdScript::IsPCPlatform() {
  std::string platform = engine::Application::platform();
  return platform == "Windows" || platform == "Linux";
}

host::HostActivity* VantoAdScript::GetCurrentActivity() { return game::GetCurrentActivity(); }
host::AppContext* VantoAdScript::GetApplicationContext() { return game::GetApplicationContext(); }

// isAdInit is static and turns true only on a reported success, so scenes loaded after that skip
// the request, while after a failure the next Start tries again.
void VantoAdScript::initAd() {
  if (engine::Application::isEditor() || isAdInit) return;
  host::AdService* ads = host::HostServices::ads();
  host::AppContext* context = GetApplicationContext();
  if (!ads || !context) {
    Log::Warning("VantoAdScript: no advertising service is running; advertisements are not initialised");
    return;
  }
  auto listener = std::make_shared<AdInitHandlers>();
  // Both handlers capture nothing and write only the static atomic, so they may run on the
  // service's thread even after this component is gone.
  listener->success = [] {
    isAdInit = true;
    Log::Info("qzt Ad init success !!!");
  };
  listener->failure = [](int code, const std::string& message) {
    isAdInit = false;
    Log::Info("qzt Ad init failed !!! res = {} msg = {}", code, HostText(message));
  };
  ads->Initialise(*context, appKey, std::move(listener));
}

void VantoAdScript::ShowAnswerAds() {
  engine::Ref<KeySearching> search = FindOn<KeySearching>("PhoneCam");
  // Outside the phone view the call is ignored without a log entry, even when the key search is
  // missing too.
  if (!PlayerMode::isFacingDown) return;
  if (!search) {
    Log::Error("VantoAdScript: no KeySearching on 'PhoneCam'; the answer advertisement is not shown");
    return;
  }
  Log::Info("qzt 答案广告");
  if (IsPCPlatform()) {
    search->GetAnswer();
    return;
  }
  host::AdService* ads = Service("the answer advertisement");
  if (!ads) return;
  // Frozen before the request, so that an answer that comes before it returns is not undone.
  engine::Time::SetTimeScale(0);
  engine::Ref<VantoAdScript> self(this);
  // A new flag for each show, shared by the handlers and Update, so a flag already used up by an
  // earlier advertisement does not count as this one's end.
  EndFlag ended = std::make_shared<std::atomic<bool>>(false);
  answerEnded = ended;
  answerDeadline = engine::Time::unscaledTime + kAnswerAdPatience;
  // The first ending event gives game time back, unless the player paused (or won) meanwhile.
  auto unfreeze = [self, ended](bool andAnswer, const engine::Ref<KeySearching>& target) {
    // The flag is taken on the calling thread, before anything is posted, so the order in which
    // events arrive decides which one unfreezes.
    bool first = FirstEnd(ended);
    // A reward followed by a close: the reward unfreezes and gives the answer, the close stops
    // here. A close followed by a reward: the close unfreezes, and the reward still passes with
    // first false and gives only the answer.
    if (!first && !andAnswer) return;
    MainThreadDispatcher::RunOnMainThread(self, "the answer advertisement", [first, andAnswer, target](VantoAdScript&) {
      // Pause and win are read when the posted work runs on the frame thread, not when the event
      // came, so a pause made in between is respected.
      if (first && !PlayerMode::isPause && !PlayerMode::winCondition) engine::Time::SetTimeScale(1);
      if (!andAnswer) return;
      // The scene may have changed since the request, so the reference is checked again before
      // use.
      if (KeySearching* s = target.get())
        s->GetAnswer();
      else
        Log::Error("VantoAdScript: the key search of the answer advertisement is gone; no answer");
    });
  };
  auto listener = std::make_shared<VideoAdHandlers>();
  listener->shown = [] { Log::Info("show video Ad success."); };
  listener->clicked = [] { Log::Info("click video Ad."); };
  // Completion only logs; game time stays frozen until the reward or the close arrives.
  listener->completed = [] { Log::Info("video Ad show completed."); };
  listener->skipClicked = [unfreeze] {
    Log::Info("skipAD");
    unfreeze(false, {});
  };
  listener->showFailed = [unfreeze](int code, const std::string& message) {
    unfreeze(false, {});
    Log::Info("{}", Failure("qzt 播放失败+", code, message));
  };
  listener->closed = [unfreeze] { unfreeze(false, {}); };
  listener->reward = [unfreeze, search] { unfreeze(true, search); };
  ads->ShowRewardedVideo(HostSettings::Get().rewardedVideoPlacement, std::move(listener));
}

void VantoAdScript::ShowVideoAd() {
  Log::Info("qzt 死亡复活广告");
  if (IsPCPlatform()) {
    GrantRevive();
    return;
  }
  // The handlers never write reviveRequested on the service's thread; they post its reset, so the
  // flag needs no lock.
  if (reviveRequested) {
    Log::Info("qzt the revive advertisement is already showing");
    return;
  }
  host::AdService* ads = Service("the revive advertisement");
  if (!ads) return;
  // Set only once a service is found. Without one no ending event would come to clear it, and
  // later requests would be refused.
  reviveRequested = true;
  engine::Ref<VantoAdScript> self(this);
  EndFlag ended = std::make_shared<std::atomic<bool>>(false);
  // The first ending event lets the player ask again (after a failure, say).
  auto end = [self, ended] {
    if (FirstEnd(ended)) MainThreadDispatcher::RunOnMainThread(self, "", [](VantoAdScript& s) { s.reviveRequested = false; });
  };
  auto listener = std::make_shared<VideoAdHandlers>();
  listener->shown = [] { Log::Info("show video Ad success."); };
  listener->clicked = [] { Log::Info("click video Ad."); };
  listener->completed = [] { Log::Info("video Ad show completed."); };
  listener->skipClicked = end;
  listener->showFailed = [end](int, const std::string&) { end(); };
  listener->closed = end;
  // The grant does not depend on the end flag, so a reward that follows a close still revives;
  // GrantRevive decides whether it is still due.
  listener->reward = [self, end] {
    MainThreadDispatcher::RunOnMainThread(self, "the revive advertisement", [](VantoAdScript& s) { s.GrantRevive(); });
    end();
  };
  ads->ShowRewardedVideo(HostSettings::Get().rewardedVideoPlacement, std::move(listener));
}

// The state is checked when the reward arrives, not when it was asked for, since the exam may have
// changed meanwhile. ContinueGame makes neither check itself, so both reward paths come through
// here.
void VantoAdScript::GrantRevive() {
  if (!PlayerMode::isGameOver || !PlayerMode::reviveUnused()) {
    Log::Warning("VantoAdScript: a revive reward while the exam is not lost or the revive is spent; ignored");
    return;
  }
  ContinueGame();
}

void VantoAdScript::ContinueGame() {
  Log::Info("看广告复活");
  PlayerMode* player = FindOn<PlayerMode>("Main Camera");
  if (!player) {
    Log::Error("没找到 playermode 脚本");
    return;
  }
  player->ContinueGame();
  FoundOutTrigger* foundOut = FindOn<FoundOutTrigger>("NearTeacher");
  if (!foundOut) {
    Log::Error("没有 foundOut脚本");
    return;
  }
  // Both the meter and the timer are found before either is touched, so they restart together or
  // not at all.
  Timer* timer = FindOn<Timer>("TimeCountdown");
  if (!timer) {
    Log::Error("没有 timer脚本");
    return;
  }
  timer->ContinueTimer();
  foundOut->ResetProcess();
  // The teacher comes last and is optional: without it the player, timer and meter have already
  // gone on, and only an error is logged.
  if (contrl)
    contrl->ContinueGame();
  else
    Log::Error("VantoAdScript on '{}': contrl: no TeacherController was found at start; the teacher is not restarted",
               gameObject().path());
}

// isAdInit is only logged here and does not hold the request back. `level` is copied into the
// reward handler, so a request for day 2 launches day 2 whenever the reward comes. Skip and close
// get no handler, as nothing was frozen or flagged that they would have to undo.
void VantoAdScript::ShowLevelAd(int level) {
  Log::Info("qzt 解锁关卡广告{}", isAdInit ? "True" : "False");
  if (IsPCPlatform()) {
    JumpGame(level);
    return;
  }
  host::AdService* ads = Service("the level advertisement");
  if (!ads) return;
  engine::Ref<VantoAdScript> self(this);
  auto listener = std::make_shared<VideoAdHandlers>();
  listener->shown = [] { Log::Info("qzt show video Ad success."); };
  listener->clicked = [] { Log::Info("qzt click video Ad."); };
  listener->completed = [] { Log::Info("qzt video Ad show completed."); };
  listener->showFailed = [](int code, const std::string& message) { Log::Info("{}", Failure("qzt 播放失败+", code, message)); };
  listener->reward = [self, level] {
    MainThreadDispatcher::RunOnMainThread(self, "the level advertisement", [level](VantoAdScript& s) { s.JumpGame(level); });
  };
  ads->ShowRewardedVideo(HostSettings::Get().rewardedVideoPlacement, std::move(listener));
}

// The menu is looked up when the reward arrives, so a reward that comes after the menu scene was
// left ends in an error and launches nothing. The day is passed on without a range check.
void VantoAdScript::JumpGame(int level) {
  Log::Info("qzt 看广告解锁成功");
  MainMenu* menu = FindOn<MainMenu>("MainMenu");
  if (!menu) {
    Log::Error("VantoAdScript: no MainMenu on 'MainMenu'; day {} is not launched", level);
    return;
  }
  menu->JumpGame(level);
}

// The handlers only log and capture nothing, so they need neither the dispatcher nor a reference
// to this component. There is no desktop branch: the service is asked on every platform.
void VantoAdScript::ShowInterstitialAd() {
  Log::Info("call ShowInterstitialAd method");
  host::AdService* ads = Service("the interstitial");
  if (!ads) return;
  auto listener = std::make_shared<InterstitialAdHandlers>();
  listener->shown = [] { Log::Info("interstitial ad show"); };
  listener->showFailed = [](int, const std::string&) { Log::Info("interstitial ad show fail"); };
  listener->clicked = [] { Log::Info("interstitial ad click"); };
  listener->closed = [] { Log::Info("interstitial ad close"); };
  ads->ShowInterstitial(HostSettings::Get().interstitialPlacement, std::move(listener));
}

// Setting isAdInit to false by name lets initAd ask the service again; setting it to true makes
// initAd return at once. ContinueGame and JumpGame called by name act without an advertisement,
// and ContinueGame then skips GrantRevive's checks.
void VantoAdScript::Reflect(engine::TypeBuilder<VantoAdScript>& t) {
  // The key is a secret: the console sees only whether it is set.
  t.ReadOnly("appKey", [](const VantoAdScript& s) { return std::string(s.appKey.empty() ? "(not set)" : "(set, hidden)"); })
      .Field("contrl", &VantoAdScript::contrl)
      .Private("reviveRequested", &VantoAdScript::reviveRequested)
      .StaticProperty<bool>(
          "isAdInit", [] { return isAdInit.load(); }, [](bool v) { isAdInit = v; })
      .Method("initAd", &VantoAdScript::initAd)
      .Method("ShowAnswerAds", &VantoAdScript::ShowAnswerAds)
      .Method("ShowVideoAd", &VantoAdScript::ShowVideoAd)
      .Method("ShowLevelAd", &VantoAdScript::ShowLevelAd)
      .Method("ShowInterstitialAd", &VantoAdScript::ShowInterstitialAd)
      .Method("ContinueGame", &VantoAdScript::ContinueGame)
      .Method("JumpGame", &VantoAdScript::JumpGame);
}

}  // namespace game
