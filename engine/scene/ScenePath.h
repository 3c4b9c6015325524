// ScenePath: how the console finds the objects its lines name, "Teacher" or
// "Canvas/Answer/Guide_Phone (1)".
#pragma once

#include <string_view>

namespace engine {

class GameObject;

class ScenePath {
 public:
  // As the console sees objects, inactive ones included: a name without '/' is the first
  // object of that name in the loaded scene and then the persistent objects, in scene order;
  // "A/B/C" is a path from a root of either (ObjectPath).
  [[nodiscard]] static GameObject* Find(std::string_view path);
};

}  // namespace engine
