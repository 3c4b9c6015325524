// MainThreadDispatcher: carries work from the services' threads to the frame thread. Any thread
// posts a parameterless action; the live dispatcher runs every posted action at its next tick,
// in posting order. One dispatcher is live at a time; each scene that gets rewards holds one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/ReflectFwd.h"

#include <functional>
#include <string>
#include <utility>

namespace game {

class MainThreadDispatcher : public engine::Behaviour {
 public:
  using Action = std::function<void()>;

  // Any thread: appends `action` under the queue's lock and returns. The queue belongs to the
  // class and outlives scenes: what is posted while no dispatcher lives (between two scenes)
  // runs at the first tick of the next one.
  static void RunOnMainThread(Action action);
  // Posts work on a component or object: it runs only if the target still lives when the
  // tick reaches it; otherwise one error line names `what` and nothing is done. Make the Ref on
  // the frame thread (when the request is made) and let it travel.
  template <typename T, typename Fn>
  static void RunOnMainThread(engine::Ref<T> target, std::string what, Fn action) {
    RunOnMainThread([target = std::move(target), what = std::move(what), action = std::move(action)]() mutable {
      if (T* t = target.get())
        action(*t);
      else if (!what.empty())
        engine::Log::Error("{}: its target is gone (its scene was left); nothing is done", what);
    });
  }

  // Waking: becomes the live dispatcher unless another one lives, in which case this one's
  // object is destroyed.
  void Awake() override;
  // The tick: runs every queued action, and what those post, while holding the lock.
  void Update() override;
  void OnDestroy() override;

  // The live dispatcher (read under the lock), or null between scenes.
  [[nodiscard]] static MainThreadDispatcher* live();
  // Actions waiting for a tick.
  [[nodiscard]] static size_t pending();
  // Drops every waiting action (tests, a fresh game in the same process).
  static void Clear();

  static void Reflect(engine::TypeBuilder<MainThreadDispatcher>& t);
};

}  // namespace game
