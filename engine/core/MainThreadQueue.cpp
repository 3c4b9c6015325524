// MainThreadQueue: a locked vector swapped out on each drain.
#include "engine/core/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::Post(Action action) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
}

size_t MainThreadQueue::Drain() {
  std::vector<Action> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& action : batch)
    if (action) action();
  return batch.size();
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace engine
