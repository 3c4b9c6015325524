// MainThreadQueue: the one way for another thread to run work on the frame thread.
// Posts are drained by the frame thread, in posting order.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  using Action = std::function<void()>;

  // Safe from any thread.
  void Post(Action action);
  // Frame thread only: runs what was posted before this call, in order. Actions posted
  // while draining run at the next drain.
  size_t Drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Action> queue_;
};

}  // namespace engine
