// PointerMotion: the pointer's movement from the window system's motion events, without the
// jumps that changing the pointer lock causes. Entering or leaving relative mode warps the
// pointer (SDL puts it back where it was, we put it at the centre), and the window system
// reports those warps as motion; read as movement they turn the view.
#pragma once

#include "engine/core/MathUtil.h"

#include <cmath>

namespace engine {

class PointerMotion {
 public:
  // How many event pumps after a lock change may still carry the warps' motion.
  static constexpr int kSettlePumps = 3;

  // The lock changed and the pointer was sent to `warpTarget` (window coordinates).
  void LockChanged(Vector2 warpTarget) {
    warpTarget_ = warpTarget;
    settlePumps_ = kSettlePumps;
  }

  // One motion event at `position` with SDL's relative movement; returns the movement to use.
  Vector2 Motion(Vector2 position, Vector2 relative) {
    if (settlePumps_ == 0) return relative;
    // Until the warp has arrived (or has had time to), nothing moves.
    if (std::abs(position.x - warpTarget_.x) <= 1.0f && std::abs(position.y - warpTarget_.y) <= 1.0f) settlePumps_ = 0;
    return Vector2(0.0f);
  }

  // Called at the end of every event pump.
  void EndPump() {
    if (settlePumps_ > 0) --settlePumps_;
  }

  bool settling() const { return settlePumps_ > 0; }

 private:
  Vector2 warpTarget_{0.0f};
  int settlePumps_ = 0;
};

}  // namespace engine
