// Transform: world placement derived from the parent chain on demand.
#include "engine/core/Transform.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectPath.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// Stores only local position, rotation and scale, and works out world values by walking up the
// parent chain on each call, so a moved parent needs no update of its children. The world setters
// convert into the parent's space and write the local fields. SetParent keeps parent links, child
// lists, scene roots and activation in step.
Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
  GameObject* found = ObjectPath::Below(gameObject(), name, Reach::All);
  return found ? &found->transform() : nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    const Scene* s = gameObject().scene();
    if (!s) return 0;
    auto it = std::find(s->roots().begin(), s->roots().end(), &gameObject());
    return static_cast<int>(it - s->roots().begin());
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

glm::mat4 Transform::localToWorldMatrix() const {
  // Applies right to left: scale, rotation, translation. Unrotated, with scale 2 and position
  // (5,0,0), the point (1,0,0) lands at (7,0,0).
  glm::mat4 m =
      glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) * glm::scale(glm::mat4(1.0f), localScale);
  return parent_ ? parent_->localToWorldMatrix() * m : m;
}

Vector3 Transform::TransformPoint(const Vector3& local) const { return Vector3(localToWorldMatrix() * glm::vec4(local, 1.0f)); }

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return Vector3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(const Vector3& world) { localPosition = parent_ ? parent_->InverseTransformPoint(world) : world; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::SetRotation(const Quaternion& world) {
  // World is parent times local, so the parent's inverse goes on the left; normalizing stops
  // rounding from building up.
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale : localScale; }

void Transform::Rotate(const Vector3& degrees) { localRotation = glm::normalize(localRotation * math::Euler(degrees)); }

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
  Vector3 dir = worldTarget - position();
  // A target this close gives no usable direction, so the rotation stays as it was.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(math::LookRotation(dir, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf counts the transform itself, so this also refuses self-parenting.
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  Engine::NoteHierarchyChange();
  // Read while parent_ still names the old chain; after the switch these calls would answer for
  // the new one.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  bool wasActive = gameObject().activeInHierarchy();

  GameObject& self = gameObject();
  if (parent_) {
    auto& sib = parent_->children_;
    std::erase(sib, this);
  } else if (Scene* s = self.scene_) {
    auto& roots = s->roots_;
    std::erase(roots, &self);
  }
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    // A child lives in its parent's scene.
    Scene* target = newParent->gameObject().scene_;
    self.ForEachInSubtree([target](GameObject& o) { o.scene_ = target; });
  } else if (Scene* s = self.scene_) {
    // Detaching leaves scene_ alone, so the object becomes the last root of the scene it was in.
    s->roots_.push_back(&self);
  }

  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = newParent ? newParent->lossyScale() : Vector3(1.0f);
    // World scale 6 under a parent of scale 3 becomes local 2; an axis where the parent has 0
    // takes the world value, avoiding a division by zero.
    localScale = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }

  bool nowActive = self.activeInHierarchy();
  // Runs last, so Activate and Deactivate find links and placement settled, and only when the
  // effective state has changed.
  if (auto* e = Engine::TryInstance(); e && self.live_ && wasActive != nowActive) {
    if (nowActive)
      e->Activate(self);
    else
      e->Deactivate(self);
  }
}

}  // namespace engine
