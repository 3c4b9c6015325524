// ScenePath: finding objects by the paths that scene files and the console write,
// "Canvas/Answer/Guide_Phone (1)".
#pragma once

#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class ScenePath {
 public:
  // "A/B/C" among `roots`: the first root named A that has B/C below it; "A" is that root.
  [[nodiscard]] static GameObject* FromRoots(const std::vector<GameObject*>& roots, std::string_view path);
  // "B/C" below `root`; an empty path is the root itself.
  [[nodiscard]] static GameObject* Below(GameObject& root, std::string_view path);
  // As the console sees objects, inactive ones included: a name without '/' is the first
  // object of that name in the loaded scene and then the persistent objects, in scene order;
  // "A/B/C" is a path from a root of either.
  [[nodiscard]] static GameObject* Find(std::string_view path);
};

}  // namespace engine
