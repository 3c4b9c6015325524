// SequenceScheduler: runs timed sequences and delayed calls (Invoke) in start order,
// in the frame's timed-sequence step.
#pragma once

#include "engine/core/Sequence.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

class SequenceScheduler {
 public:
  SequenceScheduler() = default;
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  // Takes the coroutine, runs it up to its first wait and keeps it if it is not done yet.
  SequenceHandle Start(Component& owner, Sequence sequence);
  void Stop(SequenceHandle handle);
  void StopAll(const Component& owner);
  [[nodiscard]] bool IsRunning(SequenceHandle handle) const;

  void Invoke(Component& owner, std::string method, double seconds);
  void CancelInvoke(const Component& owner, const std::string& method = {});
  [[nodiscard]] bool IsInvoking(const Component& owner, const std::string& method = {}) const;

  // Ends everything that belongs to a component that is being destroyed.
  void Forget(const Component& owner);

  // The timed-sequence step of frame `frame`, with this frame's scaled step.
  void Resume(int64_t frame, double scaledStep);

  size_t runningCount() const { return byId_.size(); }
  void Clear();

 private:
  struct Entry {
    uint64_t id = 0;
    Component* owner = nullptr;
    Sequence::Handle handle{};
    double elapsed = 0.0;
    int64_t beganFrame = 0;
    bool running = false;
    bool stopped = false;
  };
  struct Delayed {
    Component* owner = nullptr;
    std::string method;
    double seconds = 0.0;
    double elapsed = 0.0;
    int64_t beganFrame = 0;
    bool cancelled = false;
  };

  // Resumes one entry; returns false when it has finished or was stopped.
  void Step(Entry& entry);
  void Finish(Entry& entry);
  void Compact();

  uint64_t nextId_ = 1;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<uint64_t, Entry*> byId_;
  std::vector<Delayed> delayed_;
  bool resuming_ = false;
};

}  // namespace engine
