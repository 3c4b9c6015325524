// VantoAdScript: the game's advertisements and their rewards. An exam scene holds one on "Ads"
// for the answer advertisement (the phone's key search finished at once) and the revive (a lost
// exam goes on, once per run); the menu holds one beside MainMenu for the level advertisement
// (days 2 and 3). On the desktop no advertisement is shown: the reward comes at once. On a
// phone the advertising service is asked, and its reward is handed to the frame thread through
// the MainThreadDispatcher before it touches the game.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace host {
class AppContext;
class HostActivity;
}  // namespace host

namespace game {

class TeacherController;

class VantoAdScript : public engine::Behaviour {
 public:
  VantoAdScript();

  // The advertising service's application key, from the host settings. Never shown.
  const std::string appKey;
  // The service reported a successful initialisation in this process (written on its thread).
  static inline std::atomic<bool> isAdInit{false};
  // Looked up at start: the revive restarts it.
  engine::Ref<TeacherController> contrl;

  void Start() override;
  // Watches the answer advertisement's freeze: a service that never answers must not leave
  // the exam frozen.
  void Update() override;

  void initAd();
  // The answer advertisement, offered while the player looks at the phone.
  void ShowAnswerAds();
  // The revive advertisement of a lost exam.
  void ShowVideoAd();
  // The level advertisement of days 2 and 3.
  void ShowLevelAd(int level);
  // An interstitial; grants nothing.
  void ShowInterstitialAd();
  // The revive: the player, the countdown, the caught meter and the teacher go on.
  void ContinueGame();
  // The level reward: the menu launches the day.
  void JumpGame(int level);

  // The Windows and Linux players: no advertisement, the reward at once.
  [[nodiscard]] static bool IsPCPlatform();
  [[nodiscard]] static host::HostActivity* GetCurrentActivity();
  [[nodiscard]] static host::AppContext* GetApplicationContext();

  static void Reflect(engine::TypeBuilder<VantoAdScript>& t);

 private:
  // The revive reward, from either path: only while the exam is lost and the revive unused.
  void GrantRevive();
  // A revive advertisement is under way (one at a time).
  bool reviveRequested = false;
  // The answer advertisement's freeze: set by its first ending event (on the service's thread),
  // and the unscaled time after which the game gives up waiting for one.
  std::shared_ptr<std::atomic<bool>> answerEnded;
  float answerDeadline = 0;
};

}  // namespace game
