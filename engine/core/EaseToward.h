// EaseToward: a timed sequence that eases a value from a start to a target, a step a frame.
#pragma once

#include "engine/core/Sequence.h"

#include <functional>
#include <utility>

namespace engine {

// The coroutine under every EaseToward: the share t grows by advance() and apply(t) runs, then
// the sequence waits for the next frame; in the frame after t has reached 1 it calls then (when
// given) and ends. One ordinary function, so that every eased approach shares one coroutine.
Sequence EaseShare(std::function<float()> advance, std::function<void(float)> apply, std::function<void()> then);

// Eases a value from `start` to `target`: each frame set(ease(start, target, t)), with t
// advanced by advance() (and given to ease as it is, past 1 on the last step); then() after.
template <typename T, typename Advance, typename Ease, typename Set>
Sequence EaseToward(T start, T target, Advance advance, Ease ease, Set set, std::function<void()> then = {}) {
  return EaseShare(
      std::move(advance),
      [start = std::move(start), target = std::move(target), ease = std::move(ease), set = std::move(set)](float t) {
        set(ease(start, target, t));
      },
      std::move(then));
}

}  // namespace engine
