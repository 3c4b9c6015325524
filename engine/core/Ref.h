// Ref: a checked reference to a GameObject or to a component, for anything that holds on to
// another object across frames (component fields, posted work, the systems' pointer state).
//
// A Ref holds the target and the "alive" flag of the target's object. The object clears the
// flag when it is freed: at the end of the frame of its Destroy, or when its scene is unloaded.
// Until then a destroyed object still answers, as Destroy promises. A component is freed only
// with its object, so its liveness is its object's. A Ref to a freed target reads as none:
// get() is null, it tests false and compares equal to nullptr.
//
// Copy and read Refs on the frame thread; copies may travel to other threads inside posted work.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class Component;
class GameObject;

namespace detail {
// The object's alive flag, made on first use (most objects are never referred to).
std::shared_ptr<const bool> AliveToken(const GameObject& object);
std::shared_ptr<const bool> AliveToken(const Component& component);
}  // namespace detail

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Implicit, so that `field = GetComponent<X>()` and `field = nullptr` read as before.
  Ref(T* target) : target_(target) {
    if (target_) alive_ = detail::AliveToken(*target_);
  }
  template <typename U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : target_(other.target_), alive_(other.alive_) {}

  // The target, or null when empty or when the target has been freed.
  T* get() const { return target_ && *alive_ ? target_ : nullptr; }
  // Decays to the checked pointer, so comparisons with pointers and calls taking T* work.
  operator T*() const { return get(); }
  T* operator->() const {
    T* t = get();
    assert(t && "use of an empty or dead Ref");
    return t;
  }
  T& operator*() const { return *operator->(); }

  void reset() { *this = Ref(); }
  // Was set to something that has been freed since.
  bool expired() const { return target_ && !*alive_; }

 private:
  template <typename U>
  friend class Ref;
  T* target_ = nullptr;
  std::shared_ptr<const bool> alive_;  // non-null whenever target_ is
};

}  // namespace engine
