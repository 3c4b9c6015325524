// The broad phase against plain all-pairs references over randomized scenes: after every step the
// contacts (and their order) equal the pairs a direct test of every two colliders finds, and the
// whole journal of trigger calls, with colliders moved, resized, switched, re-parented, made and
// destroyed between steps and from inside the calls, is the same as with PhysicsSystem's
// all-pairs pass. Scenes cover a classroom, a wide floor, a corridor along z, far outliers (strips
// folded onto each other), a tower, odd volumes (room-sized, unbounded, NaN, points), and still
// scenes where only a few colliders change between steps (the contacts of the others carried
// over, the changed ones looked up in the last sweep's strips).
#include "support/EngineFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using engine::BoxCollider;
using engine::Collider;
using engine::GameObject;
using engine::PhysicsSystem;
using engine::SphereCollider;
using engine::Vector3;

namespace {

using Pairs = std::vector<std::pair<Collider*, Collider*>>;

// What every test collider shares: the order it was enabled in (as the step orders pairs), and a
// list of the ones alive.
struct Tracked {
  static inline std::vector<Collider*>* alive = nullptr;
  static inline uint64_t enables = 0;
  uint64_t enableOrder = 0;
  bool registered = false;
};

template <typename Base>
class TrackedCollider : public Base, public Tracked {
 public:
  TrackedCollider() {
    if (alive) alive->push_back(this);
  }
  ~TrackedCollider() override {
    if (alive) std::erase(*alive, static_cast<Collider*>(this));
  }
  void OnEnable() override {
    enableOrder = ++enables;
    registered = true;
    Base::OnEnable();
  }
  void OnDisable() override {
    registered = false;
    Base::OnDisable();
  }
};
using TestBox = TrackedCollider<BoxCollider>;
using TestSphere = TrackedCollider<SphereCollider>;

Tracked& TrackOf(Collider& c) { return dynamic_cast<Tracked&>(c); }

// Every pair the step should report, found by testing every two colliders directly, in call order.
Pairs ReferencePairs() {
  std::vector<Collider*> taking;
  for (Collider* c : *Tracked::alive)
    if (TrackOf(*c).registered && c->isActiveAndEnabled() && !c->gameObject().isDestroyed()) taking.push_back(c);
  std::sort(taking.begin(), taking.end(),
            [](Collider* l, Collider* r) { return TrackOf(*l).enableOrder < TrackOf(*r).enableOrder; });
  Pairs out;
  for (size_t i = 0; i < taking.size(); ++i)
    for (size_t j = i + 1; j < taking.size(); ++j) {
      Collider& a = *taking[i];
      Collider& b = *taking[j];
      if (!a.isTrigger && !b.isTrigger) continue;
      if (&a.gameObject() == &b.gameObject()) continue;
      // The step tests a pair's shapes the one whose bounds begin lower along x first.
      if (!a.bounds().Intersects(b.bounds())) continue;
      if (!(b.bounds().min.x < a.bounds().min.x ? b.Overlaps(a) : a.Overlaps(b))) continue;
      out.emplace_back(&a, &b);
    }
  return out;
}

std::string Describe(const Pairs& pairs) {
  std::string s;
  for (const auto& [a, b] : pairs) s += a->name() + "-" + b->name() + " ";
  return s;
}

// The kinds of scene, each a way of placing colliders.
struct SceneCase {
  const char* name;
  int count;
  float width, depth;    // the floor, centred on the origin
  float outliers;        // the share of colliders placed very far away
  float odd;             // the share of room-sized, unbounded, NaN-sized and point volumes
  float height = 2.0f;   // how high they are spread
  float largest = 2.0f;  // the largest ordinary size
  // Unit boxes and spheres on whole-metre places, unturned: bounds that touch exactly, on strip
  // edges too.
  bool lattice = false;
  // The most changes between two steps (0: up to a fifth of the count). Few changes keep most
  // colliders where the last sweep saw them, so that the step looks the changed ones up.
  int mostChanges = 0;
};

void PrintTo(const SceneCase& scene, std::ostream* os) { *os << scene.name; }

const SceneCase kScenes[] = {
    {"Classroom", 100, 12.0f, 10.0f, 0.0f, 0.0f},
    {"WideFloor", 400, 40.0f, 30.0f, 0.0f, 0.0f},
    {"CorridorAlongZ", 300, 6.0f, 120.0f, 0.0f, 0.0f},
    {"FarOutliers", 250, 20.0f, 20.0f, 0.15f, 0.0f},
    {"Tower", 200, 3.0f, 3.0f, 0.0f, 0.0f, 60.0f},
    {"OddVolumes", 250, 25.0f, 25.0f, 0.02f, 0.12f, 2.0f, 6.0f},
    {"TouchingLattice", 300, 16.0f, 12.0f, 0.0f, 0.0f, 2.0f, 1.0f, true},
    {"StillHall", 800, 28.0f, 28.0f, 0.01f, 0.02f, 2.0f, 2.0f, false, 4},
    {"StillLattice", 400, 20.0f, 20.0f, 0.0f, 0.0f, 2.0f, 1.0f, true, 3},
};

// A scene of tracked colliders driven by one random sequence, so that two runs that make the
// same calls make the same changes.
class RandomScene {
 public:
  RandomScene(const SceneCase& scene, uint32_t seed) : scene_(scene), rng_(seed) {}

  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  bool Chance(float p) { return Uniform(0.0f, 1.0f) < p; }
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  Vector3 Place() {
    if (scene_.lattice)
      return {std::round(Uniform(-scene_.width / 2, scene_.width / 2)), std::round(Uniform(0.0f, scene_.height)),
              std::round(Uniform(-scene_.depth / 2, scene_.depth / 2))};
    if (Chance(scene_.outliers)) {
      const float far = Chance(0.5f) ? 1.0e6f : -3.0e7f;
      return {far + Uniform(-5.0f, 5.0f), Uniform(0.0f, 2.0f), Uniform(-1.0e6f, 1.0e6f)};
    }
    return {Uniform(-scene_.width / 2, scene_.width / 2), Uniform(0.0f, scene_.height),
            Uniform(-scene_.depth / 2, scene_.depth / 2)};
  }

  // One collider on a new object, or beside another on an existing one (shapes of one object
  // never touch each other), or on a child of one.
  void AddCollider(GameObject* onto = nullptr) {
    GameObject* o = onto;
    if (!o) {
      o = GameObject::Create("O" + std::to_string(made_++));
      if (!objects_.empty() && Chance(0.1f)) {
        GameObject* parent = objects_[Pick(objects_.size())];
        if (parent && !parent->isDestroyed()) o->transform().SetParent(&parent->transform(), false);
      }
      o->transform().localPosition = Place();
      if (scene_.lattice) {
        objects_.push_back(o);
      } else {
        if (Chance(0.5f)) o->transform().localRotation = engine::math::Euler(Uniform(0, 360), Uniform(0, 360), Uniform(0, 360));
        if (Chance(0.2f)) o->transform().localScale = Vector3(Uniform(0.3f, 2.0f), Uniform(0.3f, 2.0f), Uniform(0.3f, 2.0f));
        objects_.push_back(o);
      }
    }
    Collider* c = nullptr;
    if (Chance(0.5f)) {
      auto& box = o->AddComponent<TestBox>();
      box.size = Vector3(Uniform(0.1f, scene_.largest), Uniform(0.1f, scene_.largest), Uniform(0.1f, scene_.largest));
      c = &box;
    } else {
      auto& sphere = o->AddComponent<TestSphere>();
      sphere.radius = Uniform(0.05f, scene_.largest / 2);
      c = &sphere;
    }
    c->isTrigger = Chance(0.5f);
    if (scene_.lattice) {
      if (auto* box = dynamic_cast<BoxCollider*>(c)) box->size = Vector3(1.0f);
      if (auto* sphere = dynamic_cast<SphereCollider*>(c)) sphere->radius = 0.5f;
      return;
    }
    if (Chance(0.2f)) c->center = Vector3(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
    if (Chance(scene_.odd)) MakeOdd(*c);
  }

  void MakeOdd(Collider& c) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const size_t kind = Pick(4);
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
      const Vector3 sizes[4] = {Vector3(30.0f, 3.0f, 30.0f), Vector3(inf, 1.0f, 1.0f), Vector3(nan, 1.0f, 1.0f), Vector3(0.0f)};
      box->size = sizes[kind];
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
      const float radii[4] = {20.0f, inf, nan, 0.0f};
      sphere->radius = radii[kind];
    }
  }

  void Build() {
    for (int i = 0; i < scene_.count; ++i)
      AddCollider(!objects_.empty() && Chance(0.08f) ? objects_[Pick(objects_.size())].get() : nullptr);
  }

  // Between steps: moves, turns, resizes, trigger flags, switching colliders and objects on and
  // off, destruction and new colliders.
  void Mutate() {
    std::erase_if(objects_, [](const engine::Ref<GameObject>& o) { return !o || o->isDestroyed(); });
    const int most = scene_.mostChanges > 0 ? scene_.mostChanges : scene_.count / 5 + 1;
    const int changes = 1 + static_cast<int>(Pick(static_cast<size_t>(most)));
    for (int i = 0; i < changes && !objects_.empty(); ++i) {
      GameObject* o = objects_[Pick(objects_.size())];
      if (!o || o->isDestroyed()) continue;
      auto colliders = o->GetComponents<Collider>();
      Collider* c = colliders.empty() ? nullptr : colliders[Pick(colliders.size())];
      switch (Pick(10)) {
        case 0:
          o->transform().localPosition += scene_.lattice
                                              ? Vector3(static_cast<float>(Pick(3)) - 1.0f, 0, static_cast<float>(Pick(3)) - 1.0f)
                                              : Vector3(Uniform(-1, 1), Uniform(-0.3f, 0.3f), Uniform(-1, 1));
          break;
        case 1: o->transform().localPosition = Place(); break;
        case 2:
          if (!scene_.lattice) o->transform().localRotation = engine::math::Euler(Uniform(0, 360), Uniform(0, 360), 0);
          break;
        case 3:
          if (scene_.lattice) break;
          if (auto* box = dynamic_cast<BoxCollider*>(c)) box->size *= Uniform(0.5f, 1.8f);
          if (auto* sphere = dynamic_cast<SphereCollider*>(c)) sphere->radius *= Uniform(0.5f, 1.8f);
          break;
        case 4:
          if (c) c->isTrigger = !c->isTrigger;
          break;
        case 5:
          if (c) c->SetEnabled(!c->enabled());
          break;
        case 6: o->SetActive(!o->activeSelf()); break;
        case 7: GameObject::Destroy(o); break;
        case 8: AddCollider(Chance(0.3f) ? o : nullptr); break;
        case 9: {
          // Under another object (keeping its place in the world, or its local placement), or back
          // to the top; a parent's later moves move it too.
          GameObject* parent = Chance(0.3f) ? nullptr : objects_[Pick(objects_.size())].get();
          if (parent && parent->isDestroyed()) break;
          o->transform().SetParent(parent ? &parent->transform() : nullptr, Chance(0.5f));
          break;
        }
      }
    }
  }

  // From inside a trigger call: the same kinds of change, to either side, now.
  void React(Collider& self, Collider& other) {
    if (!Chance(0.04f)) return;
    switch (Pick(6)) {
      case 0: GameObject::Destroy(&other.gameObject()); break;
      case 1: self.SetEnabled(false); break;
      case 2: other.gameObject().SetActive(false); break;
      case 3: other.transform().localPosition += Vector3(Uniform(-2, 2), 0, Uniform(-2, 2)); break;
      case 4: AddCollider(); break;
      case 5:
        // Off and on again: a new place in the enable order.
        self.SetEnabled(false);
        self.SetEnabled(true);
        break;
    }
  }

  // Checked: a destroyed object is freed at the end of its frame.
  std::vector<engine::Ref<GameObject>> objects_;

 private:
  const SceneCase& scene_;
  std::mt19937 rng_;
  int made_ = 0;
};

// Writes every trigger call it hears, and lets the scene react to some.
class Listener : public engine::Behaviour {
 public:
  static inline std::vector<std::string>* journal = nullptr;
  static inline RandomScene* scene = nullptr;

  void OnTriggerEnter(Collider& other) override { Hear("Enter", other); }
  void OnTriggerStay(Collider& other) override { Hear("Stay", other); }
  void OnTriggerExit(Collider& other) override { Hear("Exit", other); }

 private:
  void Hear(const char* what, Collider& other) {
    if (journal) journal->push_back(name() + "." + what + "(" + other.name() + ")");
    if (!scene) return;
    // The collider of this object that is in the pair is not known to a behaviour; any will do.
    if (auto* self = GetComponent<Collider>()) scene->React(*self, other);
  }
};

// One engine at a time: each run makes its own.
class BroadPhaseTest : public ::testing::TestWithParam<SceneCase> {
 protected:
  struct Run {
    engine::Engine engine;
    std::vector<Collider*> alive;
    RandomScene scene;
    Run(const SceneCase& c, uint32_t seed, PhysicsSystem::BroadPhase broadPhase) : scene(c, seed) {
      engine::Log::SetMinimumLevel(engine::LogLevel::Error);
      engine::RegisterCoreTypes();
      engine::RegisterPhysicsTypes();
      engine.SetFixedStep(0.02);  // one physics step a frame
      engine.RegisterScene("Empty", [](engine::Scene&) {});
      EXPECT_TRUE(engine.LoadSceneNow("Empty"));
      Tracked::alive = &alive;
      Tracked::enables = 0;
      engine.GetSystem<PhysicsSystem>().SetBroadPhase(broadPhase);
      scene.Build();
      for (GameObject* o : scene.objects_) o->AddComponent<Listener>();
    }
    ~Run() {
      Listener::journal = nullptr;
      Listener::scene = nullptr;
      Tracked::alive = nullptr;
      engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    PhysicsSystem& physics() { return engine.GetSystem<PhysicsSystem>(); }
  };

  static constexpr uint32_t kSeeds[] = {1, 2, 3};
  static constexpr int kFrames = 30;
};

TEST_P(BroadPhaseTest, ContactsAfterEveryStepAreTheAllPairsReferenceInCallOrder) {
  for (uint32_t seed : kSeeds) {
    Run run(GetParam(), seed, PhysicsSystem::BroadPhase::Strips);
    for (int frame = 0; frame < kFrames; ++frame) {
      run.scene.Mutate();
      // What the step will see: the scene as it stands (nothing runs before the step that changes it).
      const Pairs expected = ReferencePairs();
      run.engine.Frame();
      const Pairs got = run.physics().Contacts();
      ASSERT_EQ(got, expected) << "seed " << seed << ", frame " << frame << "\n got: " << Describe(got)
                               << "\n expected: " << Describe(expected);
    }
  }
}

TEST_P(BroadPhaseTest, JournalWithChangesFromInsideTheCallsMatchesAllPairs) {
  for (uint32_t seed : kSeeds) {
    std::vector<std::string> journals[2];
    for (int mode = 0; mode < 2; ++mode) {
      Run run(GetParam(), seed, mode == 0 ? PhysicsSystem::BroadPhase::Strips : PhysicsSystem::BroadPhase::AllPairs);
      Listener::journal = &journals[mode];
      Listener::scene = &run.scene;
      for (int frame = 0; frame < kFrames; ++frame) {
        journals[mode].push_back("frame " + std::to_string(frame));
        run.scene.Mutate();
        // Colliders made from inside the calls hear too.
        for (GameObject* o : run.scene.objects_)
          if (o && !o->isDestroyed() && !o->GetComponent<Listener>()) o->AddComponent<Listener>();
        run.engine.Frame();
        journals[mode].push_back("contacts " + std::to_string(run.physics().contactCount()));
      }
    }
    ASSERT_EQ(journals[0].size(), journals[1].size()) << "seed " << seed;
    for (size_t i = 0; i < journals[0].size(); ++i) ASSERT_EQ(journals[0][i], journals[1][i]) << "seed " << seed << ", line " << i;
    // The scenes did call and change something.
    EXPECT_GT(std::count_if(journals[0].begin(), journals[0].end(),
                            [](const std::string& l) { return l.find(".Stay(") != std::string::npos; }),
              0);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, BroadPhaseTest, ::testing::ValuesIn(kScenes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
