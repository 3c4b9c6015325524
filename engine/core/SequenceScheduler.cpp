// SequenceScheduler: resumes waiting coroutines and fires delayed calls in start order.
#include "engine/core/SequenceScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {
// Scaled time adds up in double; this slack absorbs the last bit of rounding so that
// thirty steps of 1/60 s make exactly half a second.
constexpr double kTimeSlack = 1e-9;
}  // namespace

SequenceScheduler::~SequenceScheduler() { Clear(); }

void SequenceScheduler::Clear() {
  for (auto& e : entries_)
    if (e->handle) {
      e->handle.destroy();
      e->handle = {};
    }
  entries_.clear();
  byId_.clear();
  delayed_.clear();
}

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return {};
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->owner = &owner;
  entry->handle = h;
  Entry& e = *entry;
  entries_.push_back(std::move(entry));
  byId_[e.id] = &e;
  // The body runs at once, up to its first wait.
  Step(e);
  return e.stopped && !e.handle ? SequenceHandle{} : SequenceHandle{e.id};
}

void SequenceScheduler::Step(Entry& e) {
  e.running = true;
  e.handle.resume();
  e.running = false;
  if (e.stopped || e.handle.done()) {
    Finish(e);
    return;
  }
  e.elapsed = 0.0;
  e.beganFrame = Time::frameCount;
}

void SequenceScheduler::Finish(Entry& e) {
  if (e.handle) {
    e.handle.destroy();
    e.handle = {};
  }
  e.stopped = true;
  byId_.erase(e.id);
}

void SequenceScheduler::Stop(SequenceHandle handle) {
  auto it = byId_.find(handle.id);
  if (it == byId_.end()) return;
  Entry& e = *it->second;
  e.stopped = true;
  // A sequence that stops itself is finished when its resume returns.
  if (!e.running) Finish(e);
}

void SequenceScheduler::StopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e->owner == &owner && !e->stopped) {
      e->stopped = true;
      if (!e->running) Finish(*e);
    }
}

void SequenceScheduler::Forget(const Component& owner) {
  StopAll(owner);
  for (auto& d : delayed_)
    if (d.owner == &owner) d.cancelled = true;
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const { return byId_.count(handle.id) != 0; }

void SequenceScheduler::Invoke(Component& owner, std::string method, double seconds) {
  delayed_.push_back({&owner, std::move(method), seconds, 0.0, Time::frameCount, false});
}

void SequenceScheduler::CancelInvoke(const Component& owner, const std::string& method) {
  for (auto& d : delayed_)
    if (d.owner == &owner && (method.empty() || d.method == method)) d.cancelled = true;
}

bool SequenceScheduler::IsInvoking(const Component& owner, const std::string& method) const {
  for (const auto& d : delayed_)
    if (!d.cancelled && d.owner == &owner && (method.empty() || d.method == method)) return true;
  return false;
}

void SequenceScheduler::Resume(int64_t frame, double scaledStep) {
  // Entries started during this pass begin waiting in this frame and are not resumed now.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (e->stopped || !e->handle || e->beganFrame >= frame) continue;
    auto& p = e->handle.promise();
    bool ready = false;
    if (p.waitKind == WaitKind::NextFrame) {
      ready = true;
    } else if (p.waitKind == WaitKind::Seconds) {
      e->elapsed += scaledStep;
      // Never at time scale 0, even for a zero wait.
      ready = scaledStep > 0.0 && e->elapsed + kTimeSlack >= p.waitSeconds;
    }
    if (ready) Step(*e);
  }

  const size_t delayedCount = delayed_.size();
  for (size_t i = 0; i < delayedCount; ++i) {
    Delayed& d = delayed_[i];
    if (d.cancelled || d.beganFrame >= frame) continue;
    d.elapsed += scaledStep;
    if (!(scaledStep > 0.0 && d.elapsed + kTimeSlack >= d.seconds)) continue;
    d.cancelled = true;
    Component* owner = d.owner;
    std::string method = d.method;  // the call may add more delayed calls
    if (const auto* fn = owner->typeInfo() ? owner->typeInfo()->FindMethod(method) : nullptr) (*fn)(*owner);
  }
  Compact();
}

void SequenceScheduler::Compact() {
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->stopped && !e->running; });
  std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled; });
}

}  // namespace engine
