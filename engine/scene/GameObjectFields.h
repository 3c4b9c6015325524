// GameObjectFields: the object's own values (name, tag, active flag, path) described like a
// component's registered fields, so that scene overrides and the console reach them as
// "PATH:GameObject.activeSelf". The owner pointer of these fields is the GameObject.
#pragma once

#include "engine/core/TypeRegistry.h"

#include <string_view>
#include <vector>

namespace engine {

class GameObjectFields {
 public:
  static constexpr std::string_view typeName = "GameObject";
  // name, tag, activeSelf (authored); activeInHierarchy, path (read-only).
  static const std::vector<FieldInfo>& All();
  [[nodiscard]] static const FieldInfo* Find(std::string_view field);
};

}  // namespace engine
