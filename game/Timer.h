// Timer: the exam countdown on "TimeCountdown". It counts the exam time down in game time, shows
// it as mm:ss, loses the exam when it runs out, stops when the exam is lost or won, and copies
// the time left into the result panel.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

namespace engine::ui {
class Text;
}

namespace game {

class Timer : public engine::Behaviour {
 public:
  // Authored with the scene.
  int minutes = 15;
  engine::Ref<engine::ui::Text> timerText;
  engine::Ref<engine::ui::Text> timerResult;

  void Start() override;
  void Update() override;

  // The revive resumes the countdown from where it stopped.
  void ContinueTimer();
  void UpdateTimerText();
  void TimerEnded();

  float timeLeft() const { return remainingTime; }

  static void Reflect(engine::TypeBuilder<Timer>& t);

 private:
  float remainingTime = 0;
  bool isRunning = false;
};

}  // namespace game
