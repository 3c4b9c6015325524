// EaseToward: the eased approach's one coroutine.
#include "engine/core/EaseToward.h"

namespace engine {

// clang 14 cannot assemble this coroutine with both the fuzz builds' coverage counters and
// UBSan ("cannot represent a difference across sections"); it goes without the counters.
#if defined(__clang__)
#define CRIBSHEET_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define CRIBSHEET_NO_COVERAGE
#endif
CRIBSHEET_NO_COVERAGE Sequence EaseShare(std::function<float()> advance, std::function<void(float)> apply,
                                         std::function<void()> then) {
  float t = 0;
  do {
    t += advance();
    apply(t);
    co_await NextFrame{};
  } while (t < 1);
  if (then) then();
}

}  // namespace engine
