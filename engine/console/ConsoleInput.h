// ConsoleInput: input that the console spreads over several frames (a tap's key-up, a
// click's pointer-up). Actions run late in a frame, so that the events they queue are seen
// by the next frame, the same way a player's would be.
#pragma once

#include "engine/core/System.h"

#include <functional>
#include <vector>

namespace engine {

class ConsoleInput : public System {
 public:
  // After the audio and the other late systems.
  int order() const override { return 1000; }
  // Runs `action` in step 8 of the `frames`-th frame from now (1: the next frame).
  void After(int frames, std::function<void()> action);
  void LateUpdate() override;

 private:
  struct Pending {
    int frames = 1;
    std::function<void()> action;
  };
  std::vector<Pending> pending_;
};

}  // namespace engine
