// EaseToward: the eased approach's one coroutine.
#include "engine/core/EaseToward.h"

namespace engine {

Sequence EaseShare(std::function<float()> advance, std::function<void(float)> apply, std::function<void()> then) {
  float t = 0;
  do {
    t += advance();
    apply(t);
    co_await NextFrame{};
  } while (t < 1);
  if (then) then();
}

}  // namespace engine
