// The lifecycle promises: Awake/OnEnable on activation, Start once before the first Update,
// OnDisable/OnDestroy, deferred destruction and the frame's order of steps.
#include "support/EngineFixture.h"

#include "engine/core/System.h"

#include <functional>
#include <string>

using engine::GameObject;
using testsupport::Recorder;

namespace {

class LifecycleTest : public testsupport::EngineTest {
 protected:
  LifecycleTest() { Recorder::journal = &journal; }
  ~LifecycleTest() override { Recorder::journal = nullptr; }
  std::vector<std::string> journal;
};

TEST_F(LifecycleTest, ComponentAddedAtRunTimeGetsAwakeAndOnEnableInsideAddComponent) {
  engine.RegisterScene("Empty", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("Empty")) << engine.lastLoadError();
  GameObject* o = GameObject::Create("A");
  o->AddComponent<Recorder>();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
  engine.Frame();
  engine.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.Update"}));
}

TEST_F(LifecycleTest, SceneLoadRunsEveryAwakeAndOnEnableBeforeAnyStart) {
  engine.RegisterScene("Two", [](engine::Scene&) {
    GameObject::Create("A")->AddComponent<Recorder>();
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Recorder>();
    GameObject::Create("C", &b->transform())->AddComponent<Recorder>();
  });
  engine.RequestSceneLoad("Two");
  engine.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable",
                                               "A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectSleepsUntilActivatedThenStartsOnce) {
  GameObject* holder = nullptr;
  engine.RegisterScene("S", [&](engine::Scene&) {
    holder = GameObject::Create("Sleeper");
    holder->AddComponent<Recorder>();
    holder->SetActive(false);
  });
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  engine.Frame();
  EXPECT_TRUE(journal.empty());
  holder->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"Sleeper.Awake", "Sleeper.OnEnable"}));
  engine.Frame();
  holder->SetActive(false);
  holder->SetActive(true);
  engine.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"Sleeper.Awake", "Sleeper.OnEnable", "Sleeper.Start", "Sleeper.Update",
                                               "Sleeper.OnDisable", "Sleeper.OnEnable", "Sleeper.Update"}));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildrenAndActiveInHierarchyFollows) {
  engine.RegisterScene("S", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  GameObject* parent = GameObject::Create("P");
  GameObject* child = GameObject::Create("C", &parent->transform());
  child->AddComponent<Recorder>();
  journal.clear();
  parent->SetActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(journal, (std::vector<std::string>{"C.OnDisable"}));
  // Deactivating an already hidden child sends nothing; reactivating the parent brings back only active children.
  child->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"C.OnDisable"}));
  child->SetActive(true);
  EXPECT_EQ(journal.back(), "C.OnEnable");
}

TEST_F(LifecycleTest, DisabledBehaviourGetsAwakeButNoStartOrUpdateUntilEnabled) {
  engine.RegisterScene("S", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  GameObject* o = GameObject::Create("A");
  o->SetActive(false);
  auto& r = o->AddComponent<Recorder>();
  r.SetEnabled(false);
  o->SetActive(true);
  engine.RunFrames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake"}));
  r.SetEnabled(true);
  engine.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start", "A.Update"}));
}

// The frame keeps its list of behaviours to update between frames; every change of the
// hierarchy between two frames, or made by an earlier Update of the same frame, must show in
// who gets the next Update.
TEST_F(LifecycleTest, UpdatesFollowEveryChangeOfTheHierarchy) {
  struct Step {
    const char* what;
    std::function<void(GameObject* a, GameObject* b, GameObject* box)> change;
    int aUpdates, bUpdates;  // in the frame after the change
  };
  // A and B are active roots with a Recorder each; Box is an inactive root.
  const Step steps[] = {
      {"nothing", [](GameObject*, GameObject*, GameObject*) {}, 1, 1},
      {"A deactivated", [](GameObject* a, GameObject*, GameObject*) { a->SetActive(false); }, 0, 1},
      {"B moved into the inactive box",
       [](GameObject*, GameObject* b, GameObject* box) { b->transform().SetParent(&box->transform()); }, 0, 0},
      {"the box activated", [](GameObject*, GameObject*, GameObject* box) { box->SetActive(true); }, 0, 1},
      {"A activated again", [](GameObject* a, GameObject*, GameObject*) { a->SetActive(true); }, 1, 1},
      {"B's Recorder disabled", [](GameObject*, GameObject* b, GameObject*) { b->GetComponent<Recorder>()->SetEnabled(false); }, 1,
       0},
      {"B's Recorder enabled", [](GameObject*, GameObject* b, GameObject*) { b->GetComponent<Recorder>()->SetEnabled(true); }, 1,
       1},
      {"B destroyed", [](GameObject*, GameObject* b, GameObject*) { GameObject::Destroy(b); }, 1, 0},
  };
  engine.RegisterScene("S", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  GameObject* box = GameObject::Create("Box");
  box->SetActive(false);
  auto* ra = &a->AddComponent<Recorder>();
  auto* rb = &b->AddComponent<Recorder>();
  engine.Frame();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int beforeA = ra->updates, beforeB = rb->updates;
    step.change(a, b, box);
    engine.Frame();
    EXPECT_EQ(ra->updates - beforeA, step.aUpdates);
    // After its destruction B's counts are no longer read.
    if (std::string(step.what) != "B destroyed") {
      EXPECT_EQ(rb->updates - beforeB, step.bUpdates);
    }
  }
  // A component added at run time and one on a new object join the next frame's Updates.
  auto& late = a->AddComponent<Recorder>();
  auto& fresh = GameObject::Create("C")->AddComponent<Recorder>();
  engine.Frame();
  EXPECT_EQ(late.updates, 1);
  EXPECT_EQ(fresh.updates, 1);
}

// An Update that deactivates an object later in the frame's order keeps that object's Update
// from running in the same frame.
TEST_F(LifecycleTest, AnUpdateThatDeactivatesALaterObjectStopsItsUpdateAtOnce) {
  struct Switch : engine::Behaviour {
    GameObject* target = nullptr;
    void Update() override {
      if (target) target->SetActive(false);
    }
  };
  engine.RegisterScene("S", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  auto& s = GameObject::Create("First")->AddComponent<Switch>();
  GameObject* parent = GameObject::Create("Later");
  auto& r = GameObject::Create("Child", &parent->transform())->AddComponent<Recorder>();
  engine.Frame();
  EXPECT_EQ(r.updates, 1);
  s.target = parent;
  engine.Frame();
  EXPECT_EQ(r.updates, 1);
}

// An Update that loads a scene at once frees objects still waiting for their Update in the same
// frame: those are skipped, and the behaviours that outlive the load still run.
TEST_F(LifecycleTest, AnUpdateThatLoadsASceneAtOnceSkipsWhatItFreedAndRunsTheRest) {
  struct Loader : engine::Behaviour {
    void Update() override { EXPECT_TRUE(engine::Engine::Instance().LoadSceneNow("Next")); }
  };
  engine::LogCapture log;  // the load's line
  engine.RegisterScene("S", [](engine::Scene&) {});
  engine.RegisterScene("Next", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  GameObject::Create("Loader")->AddComponent<Loader>();
  GameObject::Create("Gone")->AddComponent<Recorder>();
  GameObject* kept = GameObject::Create("Kept");
  kept->AddComponent<Recorder>();
  GameObject::DontDestroyOnLoad(kept);
  journal.clear();
  engine.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"Gone.Start", "Kept.Start", "Gone.OnDisable", "Gone.OnDestroy", "Kept.Update"}));
  EXPECT_EQ(engine.activeScene()->name(), "Next");
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  engine.RegisterScene("S", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  GameObject* doomed = GameObject::Create("Doomed");
  doomed->tag = "Marked";
  GameObject::Create("Child", &doomed->transform())->AddComponent<Recorder>();
  engine.Frame();
  journal.clear();
  GameObject::Destroy(doomed);
  // Still answers, but the Find family no longer returns it.
  EXPECT_EQ(doomed->name, "Doomed");
  EXPECT_TRUE(doomed->isDestroyed());
  EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
  EXPECT_EQ(GameObject::Find("Doomed/Child"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Marked"), nullptr);
  EXPECT_EQ(GameObject::FindObjectOfType<Recorder>(), nullptr);
  size_t before = engine.objectCount();
  engine.Frame();
  EXPECT_EQ(engine.objectCount(), before - 2);
  EXPECT_EQ(journal, (std::vector<std::string>{"Child.OnDisable", "Child.OnDestroy"}));
}

TEST_F(LifecycleTest, AwakeThatDestroysItsOwnObjectPreventsItsStart) {
  struct SelfRemover : Recorder {
    void Awake() override {
      Recorder::Awake();
      GameObject::Destroy(&gameObject());
    }
  };
  engine.RegisterScene("S", [](engine::Scene&) { GameObject::Create("Copy")->AddComponent<SelfRemover>(); });
  engine.RequestSceneLoad("S");
  engine.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"Copy.Awake", "Copy.OnDestroy"}));
  EXPECT_EQ(GameObject::Find("Copy"), nullptr);
}

// A system and a component that note each frame step they see.
struct StepSystem : engine::System {
  std::vector<std::string>* out = nullptr;
  void FixedStep(double) override { out->push_back("Fixed"); }
  void PreUpdate() override { out->push_back("PreUpdate"); }
  void LateUpdate() override { out->push_back("Late"); }
  void Render() override { out->push_back("Render"); }
};

struct SequenceNoter : Recorder {
  void Start() override {
    Recorder::Start();
    StartSequence(Loop());
  }
  engine::Sequence Loop() {
    for (;;) {
      co_await engine::NextFrame{};
      Note("Sequence");
    }
  }
};

TEST_F(LifecycleTest, FrameRunsItsStepsInTheDocumentedOrder) {
  auto& sys = engine.GetSystem<StepSystem>();
  sys.out = &journal;
  engine.SetFixedStep(0.02);  // exactly one physics step a frame
  engine.RegisterScene("S", [](engine::Scene&) { GameObject::Create("A")->AddComponent<SequenceNoter>(); });
  engine.RequestSceneLoad("S");
  engine.Frame();
  engine.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start", "Fixed", "PreUpdate", "A.Update", "Late",
                                               "Render", "Fixed", "PreUpdate", "A.Update", "A.Sequence", "Late", "Render"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
  struct Counter : engine::System {
    int steps = 0;
    void FixedStep(double) override { ++steps; }
  };
  auto& counter = engine.GetSystem<Counter>();
  engine.RunFrames(60);  // one second at 1/60
  EXPECT_EQ(counter.steps, 50);
  engine::Time::SetTimeScale(0.0f);
  engine.RunFrames(60);
  EXPECT_EQ(counter.steps, 50);
  engine::Time::SetTimeScale(2.0f);
  engine.RunFrames(30);
  EXPECT_EQ(counter.steps, 100);
}

}  // namespace
