// Scene: a named set of root objects. The engine keeps the loaded scene and the
// persistent objects (DontDestroyOnLoad) as two of these.
#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  explicit Scene(std::string sceneName) : name_(std::move(sceneName)) {}
  const std::string& name() const { return name_; }
  const std::vector<GameObject*>& roots() const { return roots_; }
  // The first root of that name (inactive ones included).
  [[nodiscard]] GameObject* FindRoot(std::string_view rootName) const;

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;
  std::string name_;
  std::vector<GameObject*> roots_;
  bool loaded_ = false;
};

}  // namespace engine
