// GameObject: activation, components, lookup and destruction.
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPath.h"
#include "engine/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <unordered_map>

namespace engine {

// The Transform is built and wired by hand instead of through Attach, and it takes slot 0 before
// any other component can be added. Instantiate depends on that order: its component loops start
// at index 1.
GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  t->typeInfo_ = TypeRegistry::Get().Find(typeid(Transform));
  components_.push_back(std::move(t));
}

GameObject::~GameObject() { MarkFreed(); }

// When a token exists, the Refs share it, so writing false reaches all of them at once. When none
// exists, alive_ must still become non-null, or a later AliveToken call would make a fresh flag
// that reads true. A second call only writes false again.
void GameObject::MarkFreed() {
  // One shared cleared flag for objects nothing referred to: a Ref made from here on is dead.
  // It is never destroyed, because engines held in statics free their objects during exit.
  static const std::shared_ptr<bool>* const freed = new std::shared_ptr<bool>(std::make_shared<bool>(false));
  if (alive_)
    *alive_ = false;
  else
    alive_ = *freed;
}

namespace detail {
// The flag is allocated on the first request, so an object that nothing refers to costs no
// allocation. alive_ is mutable so that this works on a const object.
std::shared_ptr<const bool> AliveToken(const GameObject& object) {
  if (!object.alive_) object.alive_ = std::make_shared<bool>(true);
  return object.alive_;
}
// A component has no flag of its own; it shares the one of the object it sits on.
std::shared_ptr<const bool> AliveToken(const Component& component) {
  assert(component.gameObject_ && "a Ref to a component that sits on no object");
  return AliveToken(*component.gameObject_);
}
}  // namespace detail

GameObject* GameObject::Create(std::string objectName, Transform* parent) {
  return Engine::Instance().CreateObject(std::move(objectName), nullptr, parent);
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  // Only the ancestors are asked here, because they decide whether the new flag has an effect.
  // Under an inactive parent, SetActive(true) just stores the flag: activeInHierarchy() stays
  // false and the engine is not called.
  bool parentActive = !transform_->parent() || transform_->parent()->gameObject().activeInHierarchy();
  // Set before the engine is called, so that activeInHierarchy() already gives the new answer
  // during Activate or Deactivate.
  activeSelf_ = value;
  Engine::NoteHierarchyChange();
  if (!live_ || !parentActive) return;
  auto& engine = Engine::Instance();
  if (value)
    engine.Activate(*this);
  else
    engine.Deactivate(*this);
}

const TypeInfo* GameObject::FindTypeInfoFor(const std::type_info& type) { return TypeRegistry::Get().Find(type); }

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  auto owned = type.create();
  Component* raw = owned.get();
  Attach(std::move(owned), &type);
  return raw;
}

// The owner and type are filled in before the engine hears of the component. On an object that is
// not live yet, the engine is not told of it here.
void GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
  component->gameObject_ = this;
  component->typeInfo_ = type;
  Component& ref = *component;
  components_.push_back(std::move(component));
  Engine::NoteHierarchyChange();
  if (live_) Engine::Instance().OnComponentAttached(ref);
}

// Returns the first match in component order, starting with the Transform; components without type
// information are passed over.
Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  for (const auto& c : components_)
    if (c->typeInfo() && c->typeInfo()->IsA(typeName)) return c.get();
  return nullptr;
}

std::string GameObject::path() const {
  std::string p = name;
  for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
  return p;
}

// Without an engine nothing is visited, so the tag and type lookups then return null or an empty
// list.
void GameObject::VisitActive(const std::function<bool(GameObject&)>& visit) {
  if (auto* e = Engine::TryInstance()) e->Visit(visit, Reach::Active);
}

GameObject* GameObject::Find(std::string_view nameOrPath) { return ObjectPath::Find(nameOrPath, Reach::Active); }

GameObject* GameObject::FindWithTag(std::string_view t) {
  GameObject* found = nullptr;
  VisitActive([&](GameObject& o) {
    if (o.tag == t) {
      found = &o;
      return false;
    }
    return true;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  VisitActive([&](GameObject& o) {
    if (o.tag == t) out.push_back(&o);
    return true;
  });
  return out;
}

void GameObject::Destroy(GameObject* object) {
  if (object) Engine::Instance().Destroy(object);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (object) Engine::Instance().MakePersistent(object);
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
  Engine& engine = Engine::Instance();
  // Copy the hierarchy first (not live), then the registered fields, so that references
  // into the copied subtree point at the copies. The originals are listed before any copy is
  // made: a copy placed inside the original is not copied again.
  std::vector<const GameObject*> originals;
  original.ForEachInSubtree([&](const GameObject& o) { originals.push_back(&o); });
  std::unordered_map<const GameObject*, GameObject*> copies;
  for (const GameObject* from : originals) {
    const GameObject& src = *from;
    // The walk lists parents before their children, so the copy of a parent is already in the map
    // when its child looks it up.
    Transform* p = &src == &original ? parent : copies.at(&src.transform_->parent()->gameObject())->transform_;
    GameObject* dst = engine.CreateDetached(src.name, p, parent ? parent->gameObject().scene() : nullptr);
    dst->tag = src.tag;
    // Written directly, not through SetActive: the copy is not live yet, so there is nothing to
    // activate.
    dst->activeSelf_ = src.activeSelf_;
    dst->transform_->localPosition = src.transform_->localPosition;
    dst->transform_->localRotation = src.transform_->localRotation;
    dst->transform_->localScale = src.transform_->localScale;
    copies[&src] = dst;
    for (size_t i = 1; i < src.components_.size(); ++i) {
      const TypeInfo* type = src.components_[i]->typeInfo();
      if (!type || !type->create) {
        Log::Warning("Instantiate: a component of '{}' has no registered type and is not copied", src.path());
        continue;
      }
      auto owned = type->create();
      owned->gameObject_ = dst;
      owned->typeInfo_ = type;
      dst->components_.push_back(std::move(owned));
    }
  }
  GameObject* root = copies.at(&original);

  ValueContext ctx;
  // A path that leads into the original subtree is swapped for the matching copy; one that leads
  // elsewhere keeps pointing at the object it found.
  ctx.resolveObject = [&](std::string_view p) -> GameObject* {
    GameObject* hit = ObjectPath::FromLoadedRoots(p, Reach::All);
    if (!hit) return nullptr;
    auto it = copies.find(hit);
    return it != copies.end() ? it->second : hit;
  };
  // This second pass needs every copy to exist, since a field may refer to any object of the
  // subtree. The map's order therefore does not matter.
  for (auto& [src, dst] : copies) {
    // The copy lacks the components skipped above, so i always advances but j only on a type
    // match. With Transform, A, an unregistered one and B against Transform, A and B, i=2 fails
    // against j=2, then i=3 pairs B with j=2.
    for (size_t i = 1, j = 1; i < src->components_.size() && j < dst->components_.size(); ++i) {
      Component& from = *src->components_[i];
      Component& to = *dst->components_[j];
      if (from.typeInfo() != to.typeInfo()) continue;
      ++j;
      // Fields are listed per type, so the walk up the bases also copies the inherited ones.
      for (const TypeInfo* t = from.typeInfo(); t; t = t->base)
        for (const FieldInfo& f : t->fields)
          // The value comes from the same field of the same type; one that does not take (a
          // reference whose path finds no live object) leaves the copy's default.
          if (f.authored && !f.readOnly) (void)f.set(t->cast(to), f.get(t->cast(from)), ctx);
    }
  }
  // Left until last, so that the copies go live with their hierarchy and fields already in place.
  engine.GoLiveObject(*root);
  return root;
}

}  // namespace engine
