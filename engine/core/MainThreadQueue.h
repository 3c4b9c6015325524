// MainThreadQueue: the one way for another thread to run work on the frame thread.
// Posts are drained by the frame thread, in posting order.
#pragma once

#include "engine/core/Ref.h"

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  using Action = std::function<void()>;

  // Safe from any thread. Work that needs an object captures a Ref to it (never a raw
  // pointer) and checks it when it runs: the object may be gone by then.
  void Post(Action action);
  // Runs `action` on the target at the drain, or not at all when the target is gone by then.
  template <typename T, typename Fn>
  void PostTo(Ref<T> target, Fn action) {
    Post([target = std::move(target), action = std::move(action)]() mutable {
      if (T* t = target.get()) action(*t);
    });
  }
  // Frame thread only: runs what was posted before this call, in order. Actions posted
  // while draining run at the next drain.
  size_t Drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Action> queue_;
};

}  // namespace engine
