// Engine: the frame loop, scene loading, activation and destruction.
#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"

#include <cassert>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace engine {

Engine* Engine::current_ = nullptr;

namespace {

// While the frame's Updates run, the components freed since they began: an Update that loads a
// scene at once frees objects still waiting on the list, which the rest of the pass must not
// touch. Shared as the hierarchy's version is: one engine runs at a time.
std::unordered_set<const Component*>* freedDuringUpdates = nullptr;

}  // namespace

template <typename Fn>
void Engine::ForEachSystem(Fn&& fn) {
  // By index: a system may be made while another runs (a component enabled in a callback).
  for (size_t i = 0; i < orderedSystems_.size(); ++i) fn(*orderedSystems_[i]);
}

Engine::Engine() {
  assert(!current_ && "one Engine at a time");
  current_ = this;
  Time::Reset();
  Input::Reset();
}

Engine::~Engine() {
  // Coroutine frames may refer to components: end them first, then the objects.
  scheduler_.Clear();
  if (active_) DestroyScene(*active_);
  DestroyScene(persistent_);
  pool_.clear();
  systems_.clear();
  orderedSystems_.clear();
  // The platform goes last: the objects' OnDisable may still move the pointer, and the
  // renderer it installed draws with its context.
  SetPlatform(nullptr);
  current_ = nullptr;
}

void Engine::SetPlatform(std::unique_ptr<Platform> platform) {
  if (platform_) {
    Input::onCursorChanged = nullptr;
    platform_.reset();
  }
  platform_ = std::move(platform);
  if (!platform_) return;
  Platform* p = platform_.get();
  Input::onCursorChanged = [p](CursorLockMode lock, bool visible) { p->ApplyCursor(lock, visible); };
  // What the game asked for before there was a window holds from the start.
  p->ApplyCursor(Input::lockState(), Input::cursorVisible());
}

Engine& Engine::Instance() {
  assert(current_ && "no Engine is running");
  return *current_;
}

void Engine::AddSystem(std::type_index key, std::unique_ptr<System> system) {
  System* raw = system.get();
  auto it = systems_.find(key);
  if (it != systems_.end()) {
    std::erase(orderedSystems_, it->second.get());
    it->second = std::move(system);
  } else {
    systems_.emplace(key, std::move(system));
  }
  orderedSystems_.push_back(raw);
  std::stable_sort(orderedSystems_.begin(), orderedSystems_.end(), [](System* a, System* b) { return a->order() < b->order(); });
}

// --- objects ---

GameObject* Engine::CreateDetached(std::string name, Transform* parent, Scene* scene) {
  NoteHierarchyChange();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* o = owned.get();
  o->poolIndex_ = pool_.size();
  pool_.push_back(std::move(owned));
  if (parent) {
    o->scene_ = parent->gameObject().scene_;
    o->transform_->parent_ = parent;
    parent->children_.push_back(o->transform_);
  } else {
    Scene* s = scene ? scene : (building_ ? building_ : active_.get());
    if (!s) {
      // No scene loaded yet (a script's first lines): objects land in the persistent set.
      s = &persistent_;
    }
    o->scene_ = s;
    s->roots_.push_back(o);
  }
  return o;
}

GameObject* Engine::CreateObject(std::string name, Scene* scene, Transform* parent) {
  GameObject* o = CreateDetached(std::move(name), parent, scene);
  if (!isBuilding(o->scene_)) GoLiveObject(*o);
  return o;
}

void Engine::GoLiveObject(GameObject& root) {
  NoteHierarchyChange();
  root.ForEachInSubtree([](GameObject& o) { o.live_ = true; });
  if (root.activeInHierarchy()) Activate(root);
}

void Engine::Awaken(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  c.Awake();
}

void Engine::Enable(Component& c) {
  if (c.enableCalled_ || !c.enabled() || c.gameObject_->doomed_) return;
  c.enableCalled_ = true;
  c.OnEnable();
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
  }
}

void Engine::Disable(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  c.OnDisable();
}

void Engine::OnComponentAttached(Component& c) {
  if (!c.gameObject_->activeInHierarchy()) return;
  Awaken(c);
  if (c.gameObject_->activeInHierarchy()) Enable(c);
}

void Engine::Activate(GameObject& object) {
  // Pre-order over the subtree that just became active in hierarchy; each object's
  // components get Awake then OnEnable. Inactive children stay asleep.
  auto wakes = [](const GameObject& o) { return o.activeSelf_ && o.live_; };
  std::vector<GameObject*> order;
  if (wakes(object)) object.ForEachInSubtree([&](GameObject& o) { order.push_back(&o); }, wakes);
  for (GameObject* o : order) {
    // Components may be added by Awake; index so that they are seen too.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (!o->activeInHierarchy()) break;  // an Awake deactivated it
      Awaken(c);
      if (o->activeInHierarchy()) Enable(c);
    }
  }
}

void Engine::Deactivate(GameObject& object) {
  object.ForEachInSubtree(
      [this](GameObject& o) {
        for (size_t i = 0; i < o.components_.size(); ++i) {
          Component& c = *o.components_[i];
          Disable(c);
          // Deactivation ends an object's sequences for good.
          scheduler_.StopAll(c);
        }
      },
      [](const GameObject& o) { return o.activeSelf_; });
}

void Engine::OnBehaviourEnabledChanged(Component& c, bool enabled) {
  if (!c.gameObject_->live_ || !c.gameObject_->activeInHierarchy()) return;
  if (enabled) {
    Awaken(c);
    Enable(c);
  } else {
    Disable(c);
  }
}

void Engine::Destroy(GameObject* object) {
  if (!object || object->doomed_) return;
  NoteHierarchyChange();
  object->ForEachInSubtree([](GameObject& o) { o.doomed_ = true; });
  doomed_.push_back(object);
}

void Engine::MakePersistent(GameObject* object) {
  GameObject& root = object->transform_->root().gameObject();
  if (root.scene_ == &persistent_) return;
  NoteHierarchyChange();
  if (Scene* s = root.scene_) {
    auto& roots = s->roots_;
    std::erase(roots, &root);
  }
  persistent_.roots_.push_back(&root);
  root.ForEachInSubtree([this](GameObject& o) { o.scene_ = &persistent_; });
}

void Engine::ForgetComponent(Component& c) {
  if (freedDuringUpdates) freedDuringUpdates->insert(&c);
  scheduler_.Forget(c);
  if (c.startQueued_) {
    std::erase(pendingStart_, &c);
    c.startQueued_ = false;
  }
}

void Engine::DestroyNow(GameObject& root, bool notify) {
  NoteHierarchyChange();
  // Children first go through OnDisable/OnDestroy in pre-order, then memory is freed.
  std::vector<GameObject*> order;
  root.ForEachInSubtree([&](GameObject& o) { order.push_back(&o); });
  if (!doomed_.empty())
    for (GameObject* o : order) std::erase(doomed_, o);
  if (notify) {
    for (GameObject* o : order)
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        scheduler_.Forget(c);
        Disable(c);
        if (c.awoken_) c.OnDestroy();
      }
  }
  for (GameObject* o : order)
    for (auto& c : o->components_) ForgetComponent(*c);
  // Unlink the root from its parent or scene.
  if (Transform* p = root.transform_->parent_) {
    auto& sib = p->children_;
    std::erase(sib, root.transform_);
  } else if (Scene* s = root.scene_) {
    auto& roots = s->roots_;
    std::erase(roots, &root);
  }
  // References die before anything is freed: a component's destructor must not reach a
  // sibling (or a component of another object of the subtree) that has already gone.
  for (GameObject* o : order) o->MarkFreed();
  for (GameObject* o : order) {
    size_t idx = o->poolIndex_;
    assert(idx < pool_.size() && pool_[idx].get() == o);
    std::unique_ptr<GameObject> owned = std::move(pool_[idx]);
    if (idx != pool_.size() - 1) {
      pool_[idx] = std::move(pool_.back());
      pool_[idx]->poolIndex_ = idx;
    }
    pool_.pop_back();
    // Components go before the object; a component's destructor may still look at it.
    while (owned->components_.size() > 1) owned->components_.pop_back();
    owned.reset();
  }
}

void Engine::DestroyScene(Scene& scene) {
  std::vector<GameObject*> roots = scene.roots_;
  for (GameObject* r : roots) DestroyNow(*r, scene.loaded_ || &scene == &persistent_);
  scene.roots_.clear();
  scene.loaded_ = false;
}

void Engine::FlushDestroyed() {
  while (!doomed_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(doomed_);
    for (GameObject* o : batch) {
      // A doomed object inside another doomed subtree goes with its root.
      bool ancestorDoomed = false;
      for (Transform* t = o->transform_->parent_; t; t = t->parent_)
        if (t->gameObject().doomed_) ancestorDoomed = true;
      if (!ancestorDoomed) DestroyNow(*o, true);
    }
    // OnDestroy may have destroyed more; the loop takes those too.
  }
}

void Engine::Visit(const std::function<bool(GameObject&)>& visit, Reach reach) const {
  auto walk = [&](const Scene& s) {
    for (GameObject* root : s.roots_)
      if (!root->ForEachInSubtree(visit, reach)) return false;
    return true;
  };
  if (active_ && !walk(*active_)) return;
  walk(persistent_);
}

// --- scenes ---

void Engine::RegisterScene(const std::string& name, std::function<void(Scene&)> build) { codeScenes_[name] = std::move(build); }

Result<std::unique_ptr<Scene>> Engine::BuildScene(const std::string& name) {
  auto scene = std::make_unique<Scene>(name);
  building_ = scene.get();
  Status built;
  if (auto it = codeScenes_.find(name); it != codeScenes_.end()) {
    it->second(*scene);
  } else if (sceneSource_) {
    built = sceneSource_(name, *scene);
  } else {
    built = Status::Fail("no scene named '" + name + "' is known");
  }
  building_ = nullptr;
  if (!built) {
    lastLoadError_ = built.error().empty() ? "scene '" + name + "' failed to load" : built.error();
    if (logLoadErrors) Log::Error("{}", lastLoadError_);
    // Nothing half-built stays: the objects never went live, so they get no callbacks.
    DestroyScene(*scene);
    return Status::Fail(lastLoadError_);
  }
  return scene;
}

void Engine::GoLive(Scene& scene) {
  NoteHierarchyChange();
  scene.loaded_ = true;
  std::vector<GameObject*> roots = scene.roots_;
  for (GameObject* r : roots) r->ForEachInSubtree([](GameObject& o) { o.live_ = true; });
  // Every active object's Awake/OnEnable, in scene order, before any Start (step 4).
  for (GameObject* r : roots)
    if (r->activeSelf_ && !r->doomed_) Activate(*r);
  ForEachSystem([&](System& s) { s.OnSceneLoaded(scene); });
  auto listeners = sceneLoadedListeners;
  for (auto& l : listeners) l(scene);
}

Status Engine::LoadSceneNow(const std::string& name) {
  Result<std::unique_ptr<Scene>> next = BuildScene(name);
  if (!next) return next.status();
  lastLoadError_.clear();
  if (active_) {
    // Sequences of the old scene end with it.
    DestroyScene(*active_);
  }
  active_ = std::move(next).value();
  GoLive(*active_);
  Log::Info("scene '{}' loaded ({} objects)", name, pool_.size());
  return {};
}

void Engine::ProcessSceneLoad() {
  if (!pendingLoad_) return;
  std::string name = std::move(*pendingLoad_);
  pendingLoad_.reset();
  // A failure is logged (logLoadErrors) and kept in lastLoadError() for whoever asked.
  (void)LoadSceneNow(name);
}

void SceneManager::ReloadActiveScene() {
  Engine& e = Engine::Instance();
  if (Scene* s = e.activeScene()) e.RequestSceneLoad(s->name());
}

// --- the frame ---

double Engine::NextStep() {
  if (fixedStep_) return *fixedStep_;
  auto now = std::chrono::steady_clock::now();
  double step = haveLastFrame_ ? std::chrono::duration<double>(now - lastFrame_).count() : 0.0;
  lastFrame_ = now;
  haveLastFrame_ = true;
  return step;
}

void Engine::RunStarts() {
  // Starts queued while starting (a Start that instantiates) run in the same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    c->startQueued_ = false;
    if (c->started_ || c->gameObject_->doomed_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again on its next OnEnable
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
}

void Engine::RunPhysics(double scaledStep) {
  if (scaledStep <= 0.0) return;
  physicsAccumulator_ += scaledStep;
  const double fixed = Time::fixedDeltaTime;
  // A little slack so that 0.02 s of accumulated float steps counts as one step.
  while (physicsAccumulator_ + 1e-9 >= fixed) {
    physicsAccumulator_ -= fixed;
    ForEachSystem([&](System& s) { s.FixedStep(fixed); });
  }
}

void Engine::CollectBehaviours(GameObject& object, std::vector<Component*>& out) const {
  for (auto& c : object.components_)
    if (c->IsBehaviour() && c->HasUpdate()) out.push_back(c.get());
}

void Engine::RunUpdates() {
  // The list of behaviours is walked again only when the hierarchy changed since it was made:
  // most frames move things without making, (de)activating or destroying any.
  if (updateListVersion_ != hierarchyVersion_) {
    updateList_.clear();
    Visit(
        [&](GameObject& o) {
          CollectBehaviours(o, updateList_);
          return true;
        },
        Reach::Active);
    updateListVersion_ = hierarchyVersion_;
  }
  // A pass of a frame run from inside an Update notes its frees for the outer pass too.
  std::unordered_set<const Component*> freed;
  struct Noting {
    std::unordered_set<const Component*>& freed;
    std::unordered_set<const Component*>* outer;
    explicit Noting(std::unordered_set<const Component*>& set) : freed(set), outer(std::exchange(freedDuringUpdates, &set)) {}
    ~Noting() {
      freedDuringUpdates = outer;
      if (outer) outer->insert(freed.begin(), freed.end());
    }
    Noting(const Noting&) = delete;
    Noting& operator=(const Noting&) = delete;
  } noting(freed);
  const uint64_t listed = hierarchyVersion_;
  for (size_t i = 0; i < updateList_.size(); ++i) {
    Component* c = updateList_[i];
    // Freed by an earlier Update of this pass: gone, not to be read.
    if (!freed.empty() && freed.count(c)) continue;
    if (!c->started_ || c->gameObject_->doomed_) continue;
    // Everything listed sat on an active object; only if this frame's earlier Updates changed
    // the hierarchy may it have been deactivated since.
    if (hierarchyVersion_ == listed ? !c->enabled() : !c->isActiveAndEnabled()) continue;
    c->Update();
  }
}

void Engine::Frame() {
  // 1. Input: the platform queues its window events, then they are sampled.
  if (platform_) platform_->PumpEvents();
  Input::BeginFrame();
  // Work posted by other threads runs on the frame thread, first thing each frame.
  mainThreadQueue_.Drain();
  ForEachSystem([](System& s) { s.BeginFrame(); });
  // 2. Time.
  double scaled = Time::BeginFrame(NextStep());
  // 3. A scene load requested earlier.
  ProcessSceneLoad();
  // 4. Start.
  RunStarts();
  // 5. Physics.
  RunPhysics(scaled);
  // 6. Update, after the user interface's pointer events.
  ForEachSystem([](System& s) { s.PreUpdate(); });
  RunUpdates();
  // 7. Timed sequences and delayed calls.
  scheduler_.Resume(Time::frameCount, Time::deltaTimeExact);
  // 8. Engine systems.
  ForEachSystem([](System& s) { s.LateUpdate(); });
  // 9. Rendering, then end-of-frame destruction.
  ForEachSystem([](System& s) { s.Render(); });
  FlushDestroyed();
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

}  // namespace engine
