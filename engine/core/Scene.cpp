// Scene: root lookup.
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

// Compares names in list order, so the earliest of several same-named roots wins.
GameObject* Scene::FindRoot(std::string_view rootName) const {
  for (GameObject* r : roots_)
    if (r->name == rootName) return r;
  return nullptr;
}

}  // namespace engine
