// UiEvent: the listeners of a widget event (a button's onClick). Listeners come from code
// (AddListener) and from scene data (records naming a target object, a component type and a
// registered method); data listeners run first, in their order, then code listeners.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/ReflectFwd.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Component;
class GameObject;
template <typename T>
class RecordBuilder;
}  // namespace engine

namespace engine::ui {

// A listener written in scene data: calls `method` of the `component` type on `target`.
struct ListenerRecord {
  Ref<GameObject> target;
  std::string component;
  std::string method;

  static void Reflect(RecordBuilder<ListenerRecord>& r);
};

class UiEvent {
 public:
  std::vector<ListenerRecord> persistentListeners;

  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  // A listener that belongs to a component (it captures `this`): it does nothing once the
  // component's object is freed, though the widget may live on.
  void AddListener(const Component& subscriber, std::function<void()> listener);
  // Removes the listeners added from code; the data listeners stay.
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // Runs every listener. A data listener whose target, component or method is missing logs
  // one error naming `owner`'s object path and is skipped. Listeners may change the event
  // while it runs; the set that was there when it began is the one that runs.
  void Invoke(const Component& owner, const char* eventName) const;

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine::ui
