// SceneLoader: builds scenes from assets/scenes/<Name>.json, with prefab instances from
// assets/prefabs/<Name>.json, as the Engine's scene source. The format is described in
// docs/scene-format.md. A file with any error builds nothing and gives one line naming the
// file, the object path and the field.
#pragma once

#include "engine/core/Status.h"

#include <string>
#include <string_view>

namespace engine {

class Engine;
class Scene;

class SceneLoader {
 public:
  // Limits of one load (docs/scene-format.md): levels of nested objects, counting from a root
  // and through prefab instances; objects made, prefab contents included; bytes of a scene
  // or prefab name.
  static constexpr int kMaxDepth = 100;
  static constexpr size_t kMaxObjects = 50000;
  static constexpr size_t kMaxNameLength = 200;
  // True for a name that can be a file name: 1..kMaxNameLength bytes, no control characters.
  [[nodiscard]] static bool IsFileName(std::string_view name);

  // The assets folder: engine::Assets::Root() (see engine/core/Assets.h).
  static void SetAssetsRoot(std::string root);  // empty: back to the environment/default
  [[nodiscard]] static std::string AssetsRoot();
  [[nodiscard]] static std::string ScenePath(std::string_view sceneName);
  [[nodiscard]] static std::string PrefabPath(std::string_view prefabName);
  [[nodiscard]] static bool SceneExists(std::string_view sceneName);

  // Builds the scene file of `sceneName` into `into`. Only valid while the Engine builds
  // `into` (inside a scene source), so that nothing goes live before the whole scene is made.
  static Status LoadScene(const std::string& sceneName, Scene& into);
  // The same from JSON text; `file` names the text in error lines. Prefabs come from the
  // assets folder.
  static Status LoadSceneText(std::string_view text, const std::string& file, Scene& into);

  // Makes the loader the engine's scene source (scenes registered in code still come first).
  static void Install(Engine& engine);
};

}  // namespace engine
