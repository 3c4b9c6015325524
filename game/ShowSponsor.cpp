// ShowSponsor: the looking-down count, the pop-up, its music and the hold on E that closes it.
#include "game/ShowSponsor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Slider.h"
#include "game/KeyBindings.h"
#include "game/PlayerMode.h"
#include "game/SoundManager.h"

namespace game {

using engine::Input;
using engine::KeyCode;
using engine::Log;

void ShowSponsor::Start() {
  // The flag is static and outlives the scene, so it is cleared here in case the last scene ended
  // with the pop-up open.
  showSponsor = false;
  timeTarget = engine::Random::Range(minSponsor, maxSponsor);
  Require(sponsorObj, "sponsorObj");
  if (displaySponsor.empty()) Log::Error("ShowSponsor on '{}': displaySponsor is empty", gameObject().path());
  for (size_t i = 0; i < displaySponsor.size(); ++i)
    if (!displaySponsor[i])
      Require(displaySponsor[i], fmt::format("displaySponsor element {}", i));  // the name is made only when missing
  Require(progressBar, "progressBar");
}

void ShowSponsor::Update() {
  // Time counts only while the player looks down in an unpaused game, and looking up keeps the
  // count. With a target of 20 s, 12 s down, a look up and a little over 8 s more down bring the
  // pop-up.
  if (!PlayerMode::isPause && PlayerMode::isFacingDown) {
    if (showSponsor) {
      // The phone's E closes it, wherever the player has put that key.
      const KeyCode close = KeyBindings::Key(GameAction::SearchE);
      if (Input::GetKeyDown(close)) {
        // A second sequence would add to the same timer and fill the bar twice as fast, hence the
        // isHolding check.
        if (!isHolding) StartSequence(HoldButtonCoroutine());
      } else if (Input::GetKeyUp(close)) {
        // Only lowers the flag; the running sequence sees it on its next pass and empties the bar
        // itself.
        isHolding = false;
      }
    }
    if (!showSponsor) {
      timeCounting += engine::Time::deltaTime;
      if (timeCounting > timeTarget) Show();
    }
    // Tested after Show, so the music starts in the frame the pop-up appears; playMusic limits
    // this to one call per look down.
    if (showSponsor && !playMusic) {
      PlaySponsor();
      playMusic = true;
    }
  } else if (playMusic) {
    // Runs once on looking up or pausing. Clearing playMusic lets the next look down call
    // PlaySponsor again.
    PauseSponsor();
    playMusic = false;
  }
  if (PlayerMode::isGameOver) StopSponsor();
}

void ShowSponsor::Show() {
  showSponsor = true;
  if (sponsorObj) sponsorObj->SetActive(true);
  for (engine::GameObject* content : displaySponsor)
    if (content) content->SetActive(false);
  if (!displaySponsor.empty()) {
    engine::GameObject* shown = displaySponsor[engine::Random::Range(0, static_cast<int>(displaySponsor.size()))];
    if (shown) shown->SetActive(true);
  }
  Log::Info("qzt sponsor shown after {} s looking down (drawn {} s)", timeCounting, timeTarget);
}

// Runs one pass a frame until the key is let go or timer reaches holdTime. With holdTime 1 and
// 0.02 s frames that takes about 50 passes; an early release starts again from zero.
engine::Sequence ShowSponsor::HoldButtonCoroutine() {
  isHolding = true;
  while (isHolding && timer < holdTime) {
    timer += engine::Time::deltaTime;
    SetProgress(timer / holdTime);
    co_await engine::NextFrame{};
  }
  if (timer >= holdTime) Close();
  isHolding = false;
  timer = 0;
  SetProgress(0);
}

void ShowSponsor::Close() {
  showSponsor = false;
  if (sponsorObj) sponsorObj->SetActive(false);
  for (engine::GameObject* content : displaySponsor)
    if (content) content->SetActive(false);
  timeCounting = 0;
  timeTarget = engine::Random::Range(minSponsor, maxSponsor);
  StopSponsor();
  Log::Info("qzt sponsor closed; the next after {} s", timeTarget);
  // Without this the next pop-up would find playMusic still true and stay silent.
  playMusic = false;
}

void ShowSponsor::SetProgress(float value) {
  if (progressBar) progressBar->SetValue(value);
}

void ShowSponsor::PlaySponsor() {
  // Stays true through a pause, so OnDisable also stops music that is only paused.
  musicStarted = true;
  SoundManager::PlayInScene("Sponsor");
}

void ShowSponsor::PauseSponsor() { SoundManager::PauseInScene("Sponsor"); }

void ShowSponsor::StopSponsor() {
  musicStarted = false;
  SoundManager::StopInScene("Sponsor");
}

void ShowSponsor::OnDisable() {
  // Leaving the exam with the pop-up up must not carry its music into the next scene.
  if (musicStarted) StopSponsor();
}

void ShowSponsor::Reflect(engine::TypeBuilder<ShowSponsor>& t) {
  t.Static("showSponsor", &ShowSponsor::showSponsor)
      .Field("minSponsor", &ShowSponsor::minSponsor)
      .Field("maxSponsor", &ShowSponsor::maxSponsor)
      .Field("sponsorObj", &ShowSponsor::sponsorObj)
      .Field("displaySponsor", &ShowSponsor::displaySponsor)
      .Private("timeCounting", &ShowSponsor::timeCounting)
      .Private("timeTarget", &ShowSponsor::timeTarget)
      .Private("playMusic", &ShowSponsor::playMusic)
      .Field("holdTime", &ShowSponsor::holdTime)
      .Field("progressBar", &ShowSponsor::progressBar)
      .Private("isHolding", &ShowSponsor::isHolding)
      .Private("timer", &ShowSponsor::timer);
}

}  // namespace game
