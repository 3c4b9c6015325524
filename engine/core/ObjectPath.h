// ObjectPath: how names and paths ("Canvas/Answer/Guide_Phone (1)") find objects, for
// GameObject::Find, the console and the scene loader alike.
#pragma once

#include "engine/core/GameObject.h"

#include <string_view>
#include <vector>

namespace engine {

// A path's first name is a root's, each further one a child's. The search goes depth first,
// children in their order, so the first match in scene order wins and a dead end below one of
// two same-named objects moves on to the next. Objects out of the lookup's reach are passed over
// with their subtrees. An empty path, or an empty name in one ("/A", "A/", "A//B"), finds nothing.
class ObjectPath {
 public:
  // In the loaded scene, then among the persistent objects. A name without '/' is the first
  // object of that name anywhere, in scene order; "A/B/C" starts at a root.
  static GameObject* Find(std::string_view nameOrPath, Reach reach);
  // "A/B/C" from the loaded scene's roots, then the persistent ones; "A" is a root.
  static GameObject* FromLoadedRoots(std::string_view path, Reach reach);
  // "A/B/C" from the first root named A below which B/C leads; "A" is that root.
  static GameObject* FromRoots(const std::vector<GameObject*>& roots, std::string_view path, Reach reach);
  // A path whose first name stands for `root` whatever it is called now: "Desk/Drawer" in a prefab
  // file whose root the file names Desk, for any instance of it.
  static GameObject* FromRoot(GameObject& root, std::string_view rootName, std::string_view path, Reach reach);
  // "B/C" below `from`.
  static GameObject* Below(const GameObject& from, std::string_view path, Reach reach);
};

}  // namespace engine
