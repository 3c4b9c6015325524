// Transform: position, rotation and scale of a GameObject and its place in the hierarchy.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

#include <glm/mat4x4.hpp>

#include <string_view>
#include <vector>

namespace engine {

class Transform final : public Component {
 public:
  Vector3 localPosition{0.0f};
  Quaternion localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale{1.0f};

  Transform* parent() const { return parent_; }
  // Reparents, keeping the world placement when worldPositionStays is true.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // The i-th direct child, inactive ones included; null when out of range.
  [[nodiscard]] Transform* GetChild(int index) const;
  // A direct child by name (inactive ones included); a '/' walks down several levels.
  [[nodiscard]] Transform* Find(std::string_view name) const;
  const std::vector<Transform*>& children() const { return children_; }
  [[nodiscard]] int GetSiblingIndex() const;
  Transform& root();
  [[nodiscard]] bool IsChildOf(const Transform& other) const;

  Vector3 position() const;
  void SetPosition(const Vector3& world);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }
  Vector3 localEulerAngles() const { return math::EulerAngles(localRotation); }
  void SetLocalEulerAngles(const Vector3& degrees) { localRotation = math::Euler(degrees); }
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

  // Rotates about the object's own axes by Euler degrees.
  void Rotate(const Vector3& degrees);
  void LookAt(const Vector3& worldTarget, const Vector3& up = Vector3(0, 1, 0));

  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;

 private:
  friend class GameObject;
  friend class Engine;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
