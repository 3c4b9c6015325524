// MainThreadDispatcher: one class-wide queue behind a re-entrant lock. The tick holds the lock
// for the whole drain, so that an action that posts from the frame thread appends to the queue
// being drained (and runs in the same tick), while a post from another thread waits for the
// drain to end and runs at the next tick.
#include "game/MainThreadDispatcher.h"

#include "engine/core/GameObject.h"
#include "engine/scene/TypeBuilder.h"

#include <deque>
#include <exception>
#include <mutex>

namespace game {

namespace {

struct Shared {
  std::recursive_mutex lock;
  std::deque<MainThreadDispatcher::Action> actionQueue;
  // The live dispatcher: set when one wakes, cleared when it is destroyed, both under the lock.
  MainThreadDispatcher* instance = nullptr;
};

Shared& S() {
  static Shared shared;
  return shared;
}

}  // namespace

void MainThreadDispatcher::RunOnMainThread(Action action) {
  if (!action) return;
  Shared& s = S();
  std::lock_guard hold(s.lock);
  s.actionQueue.push_back(std::move(action));
}

void MainThreadDispatcher::Awake() {
  Shared& s = S();
  {
    std::lock_guard hold(s.lock);
    if (!s.instance || s.instance->gameObject().isDestroyed()) {
      s.instance = this;
      return;
    }
  }
  // A second dispatcher: all actions go to the first.
  engine::GameObject::Destroy(&gameObject());
}

void MainThreadDispatcher::Update() {
  Shared& s = S();
  std::lock_guard hold(s.lock);
  if (s.instance != this) return;
  while (!s.actionQueue.empty()) {
    Action action = std::move(s.actionQueue.front());
    s.actionQueue.pop_front();
    try {
      action();
    } catch (const std::exception& e) {
      // The failed action is gone; the rest wait for the next tick.
      engine::Log::Error("MainThreadDispatcher: a posted action failed ({}); {} more wait for the next frame", e.what(),
                         s.actionQueue.size());
      return;
    } catch (...) {
      engine::Log::Error("MainThreadDispatcher: a posted action failed; {} more wait for the next frame", s.actionQueue.size());
      return;
    }
  }
}

void MainThreadDispatcher::OnDestroy() {
  Shared& s = S();
  std::lock_guard hold(s.lock);
  if (s.instance == this) s.instance = nullptr;
}

MainThreadDispatcher* MainThreadDispatcher::live() {
  Shared& s = S();
  std::lock_guard hold(s.lock);
  return s.instance;
}

size_t MainThreadDispatcher::pending() {
  Shared& s = S();
  std::lock_guard hold(s.lock);
  return s.actionQueue.size();
}

void MainThreadDispatcher::Clear() {
  Shared& s = S();
  std::lock_guard hold(s.lock);
  s.actionQueue.clear();
}

void MainThreadDispatcher::Reflect(engine::TypeBuilder<MainThreadDispatcher>& t) {
  t.StaticProperty<std::string>(
       "instance",
       [] {
         MainThreadDispatcher* d = live();
         return d ? d->gameObject().path() : std::string();
       },
       nullptr)
      .StaticProperty<int>(
          "actionQueue", [] { return static_cast<int>(pending()); }, nullptr);
}

}  // namespace game
