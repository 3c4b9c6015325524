// Timer: the countdown, its label and the result line.
#include "game/Timer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "game/PlayerMode.h"

#include <cmath>
#include <fmt/format.h>

namespace game {

using engine::Log;

void Timer::Start() {
  // A negative setting would give a negative time; at 0 the first Update ends the exam.
  if (minutes < 0) {
    Log::Warning("Timer on '{}': minutes {} is below 0; the exam gets no time", gameObject().path(), minutes);
    minutes = 0;
  }
  Require(timerText, "timerText");
  Require(timerResult, "timerResult");
  isRunning = true;
  // Whole minutes to seconds: 15 gives 900.
  remainingTime = static_cast<float>(minutes * 60);
  UpdateTimerText();
}

void Timer::UpdateTimerText() {
  // Both parts round down: 125.7 seconds gives 2 minutes and 5 seconds, shown as 02:05, and the
  // last fraction of a second reads 00:00.
  const int shownMinutes = static_cast<int>(std::floor(remainingTime / 60));
  const int shownSeconds = static_cast<int>(std::floor(std::fmod(remainingTime, 60.0f)));
  if (timerText) timerText->SetText(fmt::format("{:02}:{:02}", shownMinutes, shownSeconds));
}

void Timer::TimerEnded() { PlayerMode::isGameOver = true; }

// The end flags in PlayerMode must be cleared before the next Update, which otherwise stops the
// countdown again.
void Timer::ContinueTimer() { isRunning = true; }

void Timer::Update() {
  if (isRunning) {
    if (remainingTime > 0) {
      // Stops at exactly 0, so the label never goes negative. The exam ends on the following
      // Update, after 00:00 has been written.
      remainingTime = std::max(remainingTime - engine::Time::deltaTime, 0.0f);
      UpdateTimerText();
    } else {
      remainingTime = 0;
      isRunning = false;
      TimerEnded();
    }
  }
  // Also catches an end set elsewhere. It repeats each frame while a flag is set, copying the
  // label's last text.
  if (PlayerMode::isGameOver || PlayerMode::winCondition) {
    isRunning = false;
    if (timerResult) timerResult->SetText("剩余时间：" + (timerText ? timerText->text() : std::string()));
  }
}

void Timer::Reflect(engine::TypeBuilder<Timer>& t) {
  t.Field("minutes", &Timer::minutes)
      .Field("timerText", &Timer::timerText)
      .Field("timerResult", &Timer::timerResult)
      .Private("remainingTime", &Timer::remainingTime)
      .Private("isRunning", &Timer::isRunning)
      .Method("ContinueTimer", &Timer::ContinueTimer)
      .Method("UpdateTimerText", &Timer::UpdateTimerText)
      .Method("TimerEnded", &Timer::TimerEnded);
}

}  // namespace game
