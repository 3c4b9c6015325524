// ObjectPath: name and path lookups over the loaded scene and the persistent objects.
#include "engine/core/ObjectPath.h"

#include "engine/core/Engine.h"

namespace engine {

// Resolves slash-separated paths one segment per level, and plain names through the engine's
// Visit. Find picks between the two; paths go through FromLoadedRoots to each root, and Below
// recurses through the children. Every object along a path must match its segment exactly and be
// in reach.
GameObject* ObjectPath::Below(const GameObject& from, std::string_view path, Reach reach) {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  // Refuses an empty path or segment, as in "A//B" or "A/".
  if (head.empty()) return nullptr;
  for (Transform* child : from.transform().children()) {
    GameObject& o = child->gameObject();
    if (o.name != head || !o.InReach(reach)) continue;
    if (slash == std::string_view::npos) return &o;
    // A dead end moves on to the next sibling: for "A/B" with two children named A, the second is
    // tried when the first has no B.
    if (GameObject* deeper = Below(o, path.substr(slash + 1), reach)) return deeper;
  }
  return nullptr;
}

GameObject* ObjectPath::FromRoot(GameObject& root, std::string_view rootName, std::string_view path, Reach reach) {
  size_t slash = path.find('/');
  // Without the empty check, an unnamed root would match the empty first segment of "/A".
  if (rootName.empty() || path.substr(0, slash) != rootName || !root.InReach(reach)) return nullptr;
  return slash == std::string_view::npos ? &root : Below(root, path.substr(slash + 1), reach);
}

GameObject* ObjectPath::FromRoots(const std::vector<GameObject*>& roots, std::string_view path, Reach reach) {
  for (GameObject* root : roots)
    if (GameObject* hit = FromRoot(*root, root->name, path, reach)) return hit;
  return nullptr;
}

GameObject* ObjectPath::FromLoadedRoots(std::string_view path, Reach reach) {
  Engine* engine = Engine::TryInstance();
  if (!engine) return nullptr;
  // The active scene goes first, so its match wins over a persistent object with the same path.
  if (Scene* s = engine->activeScene())
    if (GameObject* hit = FromRoots(s->roots(), path, reach)) return hit;
  return FromRoots(engine->persistentScene().roots(), path, reach);
}

GameObject* ObjectPath::Find(std::string_view nameOrPath, Reach reach) {
  if (nameOrPath.find('/') != std::string_view::npos) return FromLoadedRoots(nameOrPath, reach);
  Engine* engine = Engine::TryInstance();
  if (!engine || nameOrPath.empty()) return nullptr;
  GameObject* found = nullptr;
  engine->Visit(
      [&](GameObject& o) {
        if (o.name != nameOrPath) return true;
        found = &o;
        return false;
      },
      reach);
  return found;
}

}  // namespace engine
