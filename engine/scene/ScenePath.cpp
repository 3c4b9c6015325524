// ScenePath: path walking over roots and children, inactive objects included.
#include "engine/scene/ScenePath.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

GameObject* ScenePath::Below(GameObject& root, std::string_view path) {
  if (path.empty()) return &root;
  Transform* t = root.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

GameObject* ScenePath::FromRoots(const std::vector<GameObject*>& roots, std::string_view path) {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  if (slash != std::string_view::npos && rest.empty()) return nullptr;  // "A/"
  for (GameObject* root : roots) {
    if (root->name != rootName || root->isDestroyed()) continue;
    if (GameObject* hit = Below(*root, rest)) return hit;
  }
  return nullptr;
}

GameObject* ScenePath::Find(std::string_view path) {
  Engine* engine = Engine::TryInstance();
  if (!engine || path.empty()) return nullptr;
  if (path.find('/') != std::string_view::npos) {
    if (Scene* s = engine->activeScene())
      if (GameObject* hit = FromRoots(s->roots(), path)) return hit;
    return FromRoots(engine->persistentScene().roots(), path);
  }
  GameObject* found = nullptr;
  engine->Visit(
      [&](GameObject& o) {
        if (o.name != path || o.isDestroyed()) return true;
        found = &o;
        return false;
      },
      true);
  return found;
}

}  // namespace engine
