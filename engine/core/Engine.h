// Engine: owns the objects of the loaded scene and of the persistent set, the timed
// sequences, the systems, the platform and the frame loop. One engine lives at a time; the
// static helpers (GameObject::Find, Time, Input, SceneManager) talk to it.
#pragma once

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/core/SequenceScheduler.h"
#include "engine/core/Status.h"
#include "engine/core/System.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Platform;
class Transform;
enum class Reach : uint8_t;

class Engine {
 public:
  // Builds the named scene's objects into `into` (not yet live). Fails with a one-line reason
  // when the scene cannot be built; the engine then throws it away whole.
  using SceneSource = std::function<Status(const std::string& name, Scene& into)>;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  [[nodiscard]] static Engine& Instance();
  [[nodiscard]] static Engine* TryInstance() { return current_; }
  // Objects made, moved, (de)activated, given components or destroyed: the cached list of
  // behaviours to update is rebuilt before the next Updates.
  static void NoteHierarchyChange() { ++hierarchyVersion_; }

  // --- the frame ---
  // A fixed unscaled step for every frame (deterministic runs); nullopt uses the real clock.
  void SetFixedStep(std::optional<double> seconds) { fixedStep_ = seconds; }
  // Runs one whole frame, steps 1 to 9.
  void Frame();
  void RunFrames(int count);

  // --- the platform ---
  // The window system of this run, already Init-ed (it installed its renderer). The engine
  // pumps its events in step 1 before input is sampled, hands it the pointer state Input
  // settles on, and closes it last: after the objects (whose OnDisable may still move the
  // pointer) and after the systems (the renderer uses its context). A new platform closes the
  // old one first; null closes it without a successor.
  void SetPlatform(std::unique_ptr<Platform> platform);
  // Null in tools and tests that have none.
  Platform* platform() const { return platform_.get(); }

  // --- scenes ---
  // Scenes built in code by name, consulted before the scene source (tests, fixtures).
  void RegisterScene(const std::string& name, std::function<void(Scene&)> build);
  void SetSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
  // Takes effect at step 3 of the next frame; a second request in a frame replaces the first.
  void RequestSceneLoad(const std::string& name) { pendingLoad_ = name; }
  // Builds and starts a scene now, outside the frame (for tools and tests). A failure carries
  // the reason that lastLoadError() keeps too.
  Status LoadSceneNow(const std::string& name);
  Scene* activeScene() const { return active_.get(); }
  Scene& persistentScene() { return persistent_; }
  const std::string& lastLoadError() const { return lastLoadError_; }
  // Whether a failed load writes its error to the log. Whoever asked for the load and reports
  // the error itself (a script's `load`, the first scene of a run) turns it off meanwhile, so
  // that the line is printed once.
  bool logLoadErrors = true;
  // Called whenever a scene has been loaded and started (after its Awake/OnEnable).
  std::vector<std::function<void(Scene&)>> sceneLoadedListeners;

  // --- objects ---
  // Makes an object in `scene` (the active scene when null) under `parent`. Objects made
  // while a scene is being built are not live until the whole scene is.
  GameObject* CreateObject(std::string name, Scene* scene = nullptr, Transform* parent = nullptr);
  // The same, but never live until GoLiveObject (Instantiate builds its copy this way).
  GameObject* CreateDetached(std::string name, Transform* parent, Scene* scene);
  void GoLiveObject(GameObject& root);
  void Destroy(GameObject* object);
  void MakePersistent(GameObject* object);
  // Visits the objects in reach in scene order (loaded scene, then the persistent ones).
  // The visitor returns false to stop.
  void Visit(const std::function<bool(GameObject&)>& visit, Reach reach) const;
  size_t objectCount() const { return pool_.size(); }

  // --- services ---
  SequenceScheduler& scheduler() { return scheduler_; }
  MainThreadQueue& mainThreadQueue() { return mainThreadQueue_; }

  template <typename T>
  [[nodiscard]] T& GetSystem() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    AddSystem(std::type_index(typeid(T)), std::move(owned));
    return ref;
  }
  template <typename T>
  [[nodiscard]] T* FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // Installs a system under the type key `Key` (a backend's renderer under the Renderer key).
  template <typename Key>
  void InstallSystem(std::unique_ptr<System> system) {
    AddSystem(std::type_index(typeid(Key)), std::move(system));
  }

  // --- internal, for GameObject and Component ---
  void OnComponentAttached(Component& component);
  void Activate(GameObject& object);    // the object became active in hierarchy
  void Deactivate(GameObject& object);  // the object stopped being active in hierarchy
  void OnBehaviourEnabledChanged(Component& component, bool enabled);
  bool isBuilding(const Scene* scene) const { return building_ && building_ == scene; }
  void ForgetComponent(Component& component);

 private:
  void AddSystem(std::type_index key, std::unique_ptr<System> system);
  template <typename Fn>
  void ForEachSystem(Fn&& fn);
  double NextStep();
  void ProcessSceneLoad();
  void RunStarts();
  void RunPhysics(double scaledStep);
  void RunUpdates();
  void FlushDestroyed();
  void GoLive(Scene& scene);
  void DestroyNow(GameObject& object, bool notify);
  void DestroyScene(Scene& scene);
  Result<std::unique_ptr<Scene>> BuildScene(const std::string& name);
  void CollectBehaviours(GameObject& object, std::vector<Component*>& out) const;
  void Awaken(Component& c);
  void Enable(Component& c);
  void Disable(Component& c);

  static Engine* current_;

  // First, so that even without ~Engine's explicit order it would go last.
  std::unique_ptr<Platform> platform_;
  std::vector<std::unique_ptr<GameObject>> pool_;
  std::unique_ptr<Scene> active_;
  Scene persistent_{"DontDestroyOnLoad"};
  Scene* building_ = nullptr;
  std::optional<std::string> pendingLoad_;
  std::string lastLoadError_;
  std::map<std::string, std::function<void(Scene&)>> codeScenes_;
  SceneSource sceneSource_;

  std::vector<Component*> pendingStart_;
  std::vector<GameObject*> doomed_;
  std::vector<Component*> updateList_;
  static inline uint64_t hierarchyVersion_ = 0;
  uint64_t updateListVersion_ = ~uint64_t{0};

  SequenceScheduler scheduler_;
  MainThreadQueue mainThreadQueue_;
  std::map<std::type_index, std::unique_ptr<System>> systems_;
  std::vector<System*> orderedSystems_;

  std::optional<double> fixedStep_;
  std::chrono::steady_clock::time_point lastFrame_{};
  bool haveLastFrame_ = false;
  double physicsAccumulator_ = 0.0;
};

// The game's view of scene loading.
class SceneManager {
 public:
  static void LoadScene(const std::string& name) { Engine::Instance().RequestSceneLoad(name); }
  // Loads the active scene again from its file.
  static void ReloadActiveScene();
};

}  // namespace engine
