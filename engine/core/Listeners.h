// Listeners: callbacks kept by handle and called in the order they were added. A listener may
// remove itself or another one as it runs: each is looked up by its handle just before its turn
// and called through a copy that outlives its removal. One added while they run waits for the
// next Call. Not thread-safe: one thread adds, removes and calls.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Listeners {
 public:
  using Listener = std::function<void(Args...)>;

  // A handle for Remove; never 0.
  [[nodiscard]] int Add(Listener listener) {
    const int handle = next_++;
    list_.emplace_back(handle, std::move(listener));
    return handle;
  }
  void Remove(int handle) {
    std::erase_if(list_, [handle](const auto& entry) { return entry.first == handle; });
  }
  void Call(const Args&... args) {
    std::vector<int> handles;
    handles.reserve(list_.size());
    for (const auto& entry : list_) handles.push_back(entry.first);
    for (int handle : handles) {
      auto it = std::find_if(list_.begin(), list_.end(), [handle](const auto& entry) { return entry.first == handle; });
      if (it == list_.end()) continue;
      Listener listener = it->second;
      listener(args...);
    }
  }

 private:
  std::vector<std::pair<int, Listener>> list_;
  int next_ = 1;
};

}  // namespace engine
