// GameObject: a named, tagged node of a scene with a Transform and components.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;
struct TypeInfo;

// Which objects a walk over a subtree or a lookup by name or path sees; an object it does not see
// hides its subtree too.
enum class Reach : uint8_t {
  Active,        // active, live objects not marked for destruction: what the Find family sees
  NotDestroyed,  // inactive ones too, none marked for destruction: what the console and scene files see
  All,           // every object
};

class GameObject {
 public:
  std::string name;
  std::string tag = "Untagged";

  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  // Creates an object in the active scene, live and active: its components get
  // Awake and OnEnable as they are added.
  static GameObject* Create(std::string name, Transform* parent = nullptr);

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // Marked by Destroy; goes away at the end of the frame.
  bool isDestroyed() const { return doomed_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned), FindTypeInfoFor(typeid(T)));
    return ref;
  }
  // Adds a component of a registered type by name; null for an unknown name.
  Component* AddComponent(const TypeInfo& type);

  template <typename T>
  [[nodiscard]] T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  [[nodiscard]] std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // The component T on the object at `path` below this one (Transform::Find), or null.
  template <typename T>
  [[nodiscard]] T* FindChild(std::string_view path) const {
    Transform* t = transform_->Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
  }
  // A component whose registered type (or a base of it) has this name.
  [[nodiscard]] Component* GetComponentByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // The path from the root: "Canvas/Answer/Guide_Phone (1)".
  std::string path() const;

  // Whether a walk or a lookup of this reach sees this object (its ancestors aside).
  bool InReach(Reach reach) const {
    switch (reach) {
      case Reach::Active: return activeSelf_ && live_ && !doomed_;
      case Reach::NotDestroyed: return !doomed_;
      case Reach::All: return true;
    }
    return true;
  }
  // Calls fn(GameObject&) on this object and its descendants, depth first: parents before their
  // children, children in their order (read once fn has seen the parent). fn may return false to
  // end the walk, which then returns false. An object out of `reach`, this one included, is left
  // out with its subtree.
  template <typename Fn>
  bool ForEachInSubtree(Fn&& fn, Reach reach = Reach::All) const {
    if (!InReach(reach)) return true;
    return ForEachInSubtree(fn, [reach](const GameObject& o) { return o.InReach(reach); });
  }
  // The same walk, entering a child (with its subtree) when enters(child) holds, asked as the
  // child's parent is left; this object is always visited.
  template <typename Fn, typename Enters>
  requires std::predicate<Enters&, const GameObject&>
  bool ForEachInSubtree(Fn&& fn, Enters&& enters) const {
    // fn gets the objects to change, as Transform::children() hands them out, also from a const one.
    std::vector<GameObject*> stack{const_cast<GameObject*>(this)};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if constexpr (std::is_same_v<std::invoke_result_t<Fn&, GameObject&>, bool>) {
        if (!fn(*o)) return false;
      } else {
        fn(*o);
      }
      const auto& kids = o->transform_->children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (GameObject& child = (*it)->gameObject(); enters(child)) stack.push_back(&child);
    }
    return true;
  }

  // Active objects only, in every loaded scene and among the persistent ones, in scene order;
  // objects marked for destruction are skipped. A '/' in the name makes it a path from a root.
  [[nodiscard]] static GameObject* Find(std::string_view nameOrPath);
  [[nodiscard]] static GameObject* FindWithTag(std::string_view tag);
  [[nodiscard]] static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  template <typename T>
  [[nodiscard]] static T* FindObjectOfType();
  template <typename T>
  [[nodiscard]] static std::vector<T*> FindObjectsOfType();

  // Destruction at the end of the frame (the object still answers until then).
  static void Destroy(GameObject* object);
  // Keeps a root object (or the root of this object) across scene loads.
  static void DontDestroyOnLoad(GameObject* object);
  // Copies an object (a prefab instance or a scene object) with its components' registered fields.
  static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

 private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  friend std::shared_ptr<const bool> detail::AliveToken(const GameObject&);
  explicit GameObject(std::string objectName);
  // Every Ref to this object or its components reads as none from now on.
  void MarkFreed();
  void Attach(std::unique_ptr<Component> component, const TypeInfo* type);
  [[nodiscard]] static const TypeInfo* FindTypeInfoFor(const std::type_info& type);
  // Calls the each-object visitor over active live objects in scene order.
  static void VisitActive(const std::function<bool(GameObject&)>& visit);

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;  // components_[0] is the Transform
  Scene* scene_ = nullptr;
  size_t poolIndex_ = 0;
  bool activeSelf_ = true;
  bool live_ = false;  // part of the running game (its components receive entry points)
  bool doomed_ = false;
  mutable std::shared_ptr<bool> alive_;  // shared with the Refs to it; made on first use
};

template <typename T>
T* GameObject::FindObjectOfType() {
  T* found = nullptr;
  VisitActive([&](GameObject& o) {
    for (const auto& c : o.components_)
      if (auto* t = dynamic_cast<T*>(c.get())) {
        found = t;
        return false;
      }
    return true;
  });
  return found;
}

template <typename T>
std::vector<T*> GameObject::FindObjectsOfType() {
  std::vector<T*> out;
  VisitActive([&](GameObject& o) {
    for (const auto& c : o.components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return true;
  });
  return out;
}

template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace engine
