// Trigger contacts through the engine's frames: enter/stay/exit across steps, leaving without an
// exit (and the contacts going at once), non-trigger pairs, shapes under rotation and scale, call
// order, time scale 0, and what the calls may do: ask for a step, load a scene at once.
#include "support/EngineFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/TypeBuilder.h"

#include <cmath>
#include <functional>

using engine::BoxCollider;
using engine::Collider;
using engine::GameObject;
using engine::SphereCollider;
using engine::Vector3;

namespace {

// Writes "<self>.<Event>(<other>)" for every trigger call it hears.
class TriggerJournal : public engine::Behaviour {
 public:
  static inline std::vector<std::string>* journal = nullptr;
  std::string label;
  std::function<void(Collider&)> onStay;

  void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
  void OnTriggerStay(Collider& other) override {
    Note("Stay", other);
    if (onStay) onStay(other);
  }
  void OnTriggerExit(Collider& other) override { Note("Exit", other); }

 private:
  void Note(const char* what, Collider& other) {
    if (journal) journal->push_back((label.empty() ? name() : label) + "." + what + "(" + other.name() + ")");
  }
};

class TriggersTest : public testsupport::EngineTest {
 protected:
  TriggersTest() {
    engine::RegisterPhysicsTypes();
    // One physics step per frame keeps the expectations readable.
    engine.SetFixedStep(0.02);
    TriggerJournal::journal = &journal;
    engine.RegisterScene("Empty", [](engine::Scene&) {});
    EXPECT_TRUE(engine.LoadSceneNow("Empty")) << engine.lastLoadError();
  }
  ~TriggersTest() override { TriggerJournal::journal = nullptr; }

  GameObject* MakeBox(const std::string& name, Vector3 position, bool trigger, Vector3 size = Vector3(1.0f)) {
    GameObject* o = GameObject::Create(name);
    o->transform().localPosition = position;
    auto& box = o->AddComponent<BoxCollider>();
    box.isTrigger = trigger;
    box.size = size;
    o->AddComponent<TriggerJournal>();
    return o;
  }
  GameObject* MakeSphere(const std::string& name, Vector3 position, float radius, bool trigger) {
    GameObject* o = GameObject::Create(name);
    o->transform().localPosition = position;
    auto& sphere = o->AddComponent<SphereCollider>();
    sphere.radius = radius;
    sphere.isTrigger = trigger;
    o->AddComponent<TriggerJournal>();
    return o;
  }
  std::vector<std::string> FrameJournal() {
    journal.clear();
    engine.Frame();
    return journal;
  }
  using Lines = std::vector<std::string>;
  std::vector<std::string> journal;
};

TEST_F(TriggersTest, EnterStayExitFollowTheOverlapAcrossSteps) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  GameObject* mover = MakeSphere("Ball", Vector3(-3, 0, 0), 0.5f, false);
  EXPECT_EQ(FrameJournal(), Lines{});
  mover->transform().localPosition = Vector3(-1.4f, 0, 0);  // touches the face at x = -1
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Enter(Ball)", "Ball.Enter(Zone)", "Zone.Stay(Ball)", "Ball.Stay(Zone)"}));
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Stay(Ball)", "Ball.Stay(Zone)"}));
  mover->transform().localPosition = Vector3(0.9f, 0, 0);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Stay(Ball)", "Ball.Stay(Zone)"}));
  mover->transform().localPosition = Vector3(1.6f, 0, 0);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Exit(Ball)", "Ball.Exit(Zone)"}));
  EXPECT_EQ(FrameJournal(), Lines{});
  // Coming back is a fresh enter.
  mover->transform().localPosition = Vector3(0, 0, 0);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Enter(Ball)", "Ball.Enter(Zone)", "Zone.Stay(Ball)", "Ball.Stay(Zone)"}));
}

TEST_F(TriggersTest, TwoNonTriggersNeverReportButATriggerOnEitherSideDoes) {
  GameObject* a = MakeBox("A", Vector3(0, 0, 0), false);
  GameObject* b = MakeSphere("B", Vector3(0.5f, 0, 0), 1.0f, false);
  EXPECT_EQ(FrameJournal(), Lines{});
  EXPECT_EQ(FrameJournal(), Lines{});
  b->GetComponent<SphereCollider>()->isTrigger = true;
  EXPECT_EQ(FrameJournal(), (Lines{"A.Enter(B)", "B.Enter(A)", "A.Stay(B)", "B.Stay(A)"}));
  // Losing the trigger flag ends the contact with an exit, as any other change does.
  b->GetComponent<SphereCollider>()->isTrigger = false;
  EXPECT_EQ(FrameJournal(), (Lines{"A.Exit(B)", "B.Exit(A)"}));
  a->GetComponent<BoxCollider>()->isTrigger = true;
  b->GetComponent<SphereCollider>()->isTrigger = true;
  EXPECT_EQ(FrameJournal(), (Lines{"A.Enter(B)", "B.Enter(A)", "A.Stay(B)", "B.Stay(A)"}));
}

struct LeaveCase {
  const char* name;
  std::function<void(GameObject& leaving)> leave;
};

class TriggersLeaveTest : public TriggersTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggersLeaveTest, ColliderThatLeavesGetsNoExitAndNeitherDoesItsPartner) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  GameObject* ball = MakeSphere("Ball", Vector3(0, 0, 0), 0.5f, false);
  engine.Frame();
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Stay(Ball)", "Ball.Stay(Zone)"}));
  GetParam().leave(*ball);
  EXPECT_EQ(FrameJournal(), Lines{});
  EXPECT_EQ(FrameJournal(), Lines{});
  EXPECT_EQ(engine.GetSystem<engine::PhysicsSystem>().contactCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggersLeaveTest,
                         ::testing::Values(LeaveCase{"DeactivateObject", [](GameObject& o) { o.SetActive(false); }},
                                           LeaveCase{"DeactivateParent",
                                                     [](GameObject& o) {
                                                       GameObject* parent = GameObject::Create("Parent");
                                                       o.transform().SetParent(&parent->transform());
                                                       parent->SetActive(false);
                                                     }},
                                           LeaveCase{"DisableCollider",
                                                     [](GameObject& o) { o.GetComponent<SphereCollider>()->SetEnabled(false); }},
                                           LeaveCase{"DestroyObject", [](GameObject& o) { GameObject::Destroy(&o); }}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TriggersTest, ReactivatedColliderEntersAgain) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  GameObject* ball = MakeSphere("Ball", Vector3(0, 0, 0), 0.5f, false);
  engine.Frame();
  ball->SetActive(false);
  engine.Frame();
  ball->SetActive(true);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Enter(Ball)", "Ball.Enter(Zone)", "Zone.Stay(Ball)", "Ball.Stay(Zone)"}));
}

TEST_F(TriggersTest, DestroyDuringAStepEndsThePairAtOnceAndLaterStepsSendNoExit) {
  GameObject* zone = MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  MakeSphere("Ball", Vector3(0, 0, 0), 0.5f, false);
  MakeSphere("Other", Vector3(0.2f, 0, 0), 0.5f, false);
  engine.Frame();
  // The zone destroys the ball from its first stay call of the step: the ball hears nothing more.
  zone->GetComponent<TriggerJournal>()->onStay = [](Collider& other) {
    if (other.name() == "Ball") GameObject::Destroy(&other.gameObject());
  };
  // Two steps in one frame: the second step must not report an exit for the doomed ball.
  engine.SetFixedStep(0.04);
  EXPECT_EQ(FrameJournal(),
            (Lines{"Zone.Stay(Ball)", "Zone.Stay(Other)", "Other.Stay(Zone)", "Zone.Stay(Other)", "Other.Stay(Zone)"}));
}

TEST_F(TriggersTest, ContactsOfALeavingColliderGoAtOnce) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  GameObject* ball = MakeSphere("Ball", Vector3(0, 0, 0), 0.5f, false);
  MakeSphere("Other", Vector3(0.2f, 0, 0), 0.5f, false);
  engine.Frame();
  auto& physics = engine.GetSystem<engine::PhysicsSystem>();
  EXPECT_EQ(physics.contactCount(), 2);
  ball->GetComponent<SphereCollider>()->SetEnabled(false);
  // Before any further step.
  EXPECT_EQ(physics.contactCount(), 1);
  ASSERT_EQ(physics.Contacts().size(), 1u);
  EXPECT_EQ(physics.Contacts()[0].second->name(), "Other");
}

// A collider whose OnDisable leaves out the base class's, which takes it out of the step.
class ForgetfulBox : public BoxCollider {
 public:
  void OnDisable() override {}
};

TEST_F(TriggersTest, ADestroyedColliderLeavesTheStepEvenWhenItsOnDisableDidNot) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  GameObject* forgetful = GameObject::Create("Forgetful");
  forgetful->AddComponent<ForgetfulBox>();
  forgetful->AddComponent<TriggerJournal>();
  EXPECT_EQ(FrameJournal().size(), 4u);
  GameObject::Destroy(forgetful);
  engine.Frame();  // freed at its end
  EXPECT_EQ(FrameJournal(), Lines{});
  EXPECT_EQ(engine.GetSystem<engine::PhysicsSystem>().contactCount(), 0);
}

TEST_F(TriggersTest, AColliderSwitchedOffAndOnWithoutLeavingTheStepEntersAgainWhereItStood) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  GameObject* forgetful = GameObject::Create("Forgetful");
  auto& box = forgetful->AddComponent<ForgetfulBox>();
  forgetful->AddComponent<TriggerJournal>();
  EXPECT_EQ(FrameJournal().size(), 4u);
  // Still registered, but out of the steps while off: its contact goes without an exit.
  box.SetEnabled(false);
  EXPECT_EQ(FrameJournal(), Lines{});
  EXPECT_EQ(engine.GetSystem<engine::PhysicsSystem>().contactCount(), 0);
  // Back, not moved, as is the zone: a fresh contact all the same.
  box.SetEnabled(true);
  EXPECT_EQ(FrameJournal(),
            (Lines{"Zone.Enter(Forgetful)", "Forgetful.Enter(Zone)", "Zone.Stay(Forgetful)", "Forgetful.Stay(Zone)"}));
}

TEST_F(TriggersTest, AColliderTakenFromItsParentAndPutBackFollowsEveryStep) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  GameObject* parent = GameObject::Create("Parent");
  parent->transform().localPosition = Vector3(-3, 0, 0);
  GameObject* ball = MakeSphere("Ball", Vector3(3, 0, 0), 0.5f, false);
  ball->transform().SetParent(&parent->transform(), false);  // at the zone's centre
  EXPECT_EQ(FrameJournal().size(), 4u);
  // Its local placement kept: out at x = 3, then back at the centre, the very shape it had.
  ball->transform().SetParent(nullptr, false);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Exit(Ball)", "Ball.Exit(Zone)"}));
  ball->transform().SetParent(&parent->transform(), false);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Enter(Ball)", "Ball.Enter(Zone)", "Zone.Stay(Ball)", "Ball.Stay(Zone)"}));
  ball->transform().SetParent(nullptr, false);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Exit(Ball)", "Ball.Exit(Zone)"}));
}

TEST_F(TriggersTest, AStepFromInsideATriggerCallIsSkippedAndLogged) {
  GameObject* zone = MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  MakeSphere("Ball", Vector3(0, 0, 0), 0.5f, false);
  engine.Frame();
  auto& physics = engine.GetSystem<engine::PhysicsSystem>();
  zone->GetComponent<TriggerJournal>()->onStay = [&](Collider&) { physics.FixedStep(0.02); };
  engine::LogCapture log;
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Stay(Ball)", "Ball.Stay(Zone)"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "from inside a trigger call"));
  EXPECT_EQ(physics.stepCount(), 2);
}

TEST_F(TriggersTest, ASceneLoadedAtOnceFromATriggerCallEndsTheCallsOfItsObjects) {
  engine::LogCapture log;  // the load's line
  GameObject* zone = MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  zone->AddComponent<TriggerJournal>().label = "Zone#2";
  MakeSphere("Ball", Vector3(0, 0, 0), 0.5f, false);
  MakeSphere("Other", Vector3(0.3f, 0, 0), 0.5f, false);
  engine.Frame();
  // The load frees the zone and both balls while the zone's first behaviour is being called.
  zone->GetComponent<TriggerJournal>()->onStay = [&](Collider&) { EXPECT_TRUE(engine.LoadSceneNow("Empty")); };
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Stay(Ball)"}));
  EXPECT_EQ(engine.GetSystem<engine::PhysicsSystem>().contactCount(), 0);
  EXPECT_EQ(FrameJournal(), Lines{});
}

TEST_F(TriggersTest, CallsGoInEnableOrderToEveryEnabledBehaviourOfBothObjects) {
  GameObject* zone = MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(4.0f));
  GameObject* late = MakeSphere("Late", Vector3(1, 0, 0), 0.5f, false);
  MakeSphere("Early", Vector3(-1, 0, 0), 0.5f, false);
  // Re-enabling moves Late behind Early in the enable order.
  late->GetComponent<SphereCollider>()->SetEnabled(false);
  late->GetComponent<SphereCollider>()->SetEnabled(true);
  auto& second = zone->AddComponent<TriggerJournal>();
  second.label = "Zone#2";
  auto& off = zone->AddComponent<TriggerJournal>();
  off.label = "Zone#off";
  off.SetEnabled(false);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Enter(Early)", "Zone#2.Enter(Early)", "Early.Enter(Zone)", "Zone.Stay(Early)",
                                   "Zone#2.Stay(Early)", "Early.Stay(Zone)", "Zone.Enter(Late)", "Zone#2.Enter(Late)",
                                   "Late.Enter(Zone)", "Zone.Stay(Late)", "Zone#2.Stay(Late)", "Late.Stay(Zone)"}));
}

// A collider of the game's own kind that hears the calls itself.
class HearingSphere : public SphereCollider {
 public:
  void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
  void OnTriggerStay(Collider& other) override { Note("Stay", other); }
  void OnTriggerExit(Collider& other) override { Note("Exit", other); }

 private:
  static void Note(const char* what, Collider& other) {
    if (TriggerJournal::journal) TriggerJournal::journal->push_back(std::string("Ear.") + what + "(" + other.name() + ")");
  }
};

TEST_F(TriggersTest, AColliderThatHearsTheCallsItselfHearsThemInItsPlaceAmongTheComponents) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  GameObject* ball = GameObject::Create("Ball");
  ball->AddComponent<TriggerJournal>().label = "Before";
  ball->AddComponent<HearingSphere>();
  ball->AddComponent<TriggerJournal>().label = "After";
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Enter(Ball)", "Before.Enter(Zone)", "Ear.Enter(Zone)", "After.Enter(Zone)",
                                   "Zone.Stay(Ball)", "Before.Stay(Zone)", "Ear.Stay(Zone)", "After.Stay(Zone)"}));
  ball->transform().localPosition = Vector3(3, 0, 0);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Exit(Ball)", "Before.Exit(Zone)", "Ear.Exit(Zone)", "After.Exit(Zone)"}));
}

TEST_F(TriggersTest, CollidersOfOneObjectDoNotTouchEachOther) {
  GameObject* o = MakeBox("Both", Vector3(0, 0, 0), true);
  o->AddComponent<SphereCollider>().isTrigger = true;
  EXPECT_EQ(FrameJournal(), Lines{});
}

TEST_F(TriggersTest, NoStepsAtTimeScaleZeroAndStepsFollowScaledTime) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  MakeSphere("Ball", Vector3(0, 0, 0), 0.5f, false);
  auto& physics = engine.GetSystem<engine::PhysicsSystem>();
  engine.SetFixedStep(1.0 / 60.0);
  engine::Time::SetTimeScale(0.0f);
  engine.RunFrames(30);
  EXPECT_EQ(physics.stepCount(), 0);
  EXPECT_TRUE(journal.empty());
  engine::Time::SetTimeScale(1.0f);
  // One second of frames is exactly 50 steps of 0.02 s.
  engine.RunFrames(60);
  EXPECT_EQ(physics.stepCount(), 50);
  engine::Time::SetTimeScale(0.5f);
  engine.RunFrames(60);
  EXPECT_EQ(physics.stepCount(), 75);
}

// Shapes: pairs whose axis-aligned bounds overlap but whose true shapes may not.
struct ShapeCase {
  const char* name;
  std::function<void(GameObject& a, GameObject& b)> place;
  bool overlap;
};

class TriggerShapesTest : public TriggersTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(TriggerShapesTest, OverlapFollowsTheOrientedShapes) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  GetParam().place(*a, *b);
  for (auto* c : a->GetComponents<Collider>()) c->isTrigger = true;
  a->AddComponent<TriggerJournal>();
  EXPECT_EQ(!FrameJournal().empty(), GetParam().overlap);
  auto* ca = a->GetComponent<Collider>();
  auto* cb = b->GetComponent<Collider>();
  EXPECT_EQ(ca->Overlaps(*cb), GetParam().overlap);
  EXPECT_EQ(cb->Overlaps(*ca), GetParam().overlap);
}

void Box(GameObject& o, Vector3 pos, Vector3 euler, Vector3 size = Vector3(1.0f)) {
  o.transform().localPosition = pos;
  o.transform().localRotation = engine::math::Euler(euler);
  o.AddComponent<BoxCollider>().size = size;
}
void Ball(GameObject& o, Vector3 pos, float r) {
  o.transform().localPosition = pos;
  o.AddComponent<SphereCollider>().radius = r;
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerShapesTest,
                         ::testing::Values(
                             // A unit box turned by 45 degrees reaches 0.707 along x and z, but its faces lie 0.5 from
                             // its centre along the diagonal: the bounds overlap, the boxes do not.
                             ShapeCase{"RotatedBoxesApart",
                                       [](GameObject& a, GameObject& b) {
                                         Box(a, {0, 0, 0}, {0, 45, 0});
                                         Box(b, {1.1f, 0, 1.1f}, {0, 0, 0});
                                       },
                                       false},
                             ShapeCase{"RotatedBoxCornerInside",
                                       [](GameObject& a, GameObject& b) {
                                         Box(a, {0, 0, 0}, {0, 45, 0});
                                         Box(b, {1.1f, 0, 0}, {0, 0, 0});
                                       },
                                       true},
                             // Two long boxes turned on all axes, separated (by 0.22) only along the cross product of
                             // two of their edges; moved closer they cross (by 0.2).
                             ShapeCase{"TurnedBoxesSeparatedByAnEdgeAxis",
                                       [](GameObject& a, GameObject& b) {
                                         Box(a, {0, 0, 0}, {60, 60, 60}, {4, 1, 1});
                                         Box(b, {-1.6f, -1.5f, -1.1f}, {60, 30, 45}, {1, 1, 4});
                                       },
                                       false},
                             ShapeCase{"TurnedBoxesCrossing",
                                       [](GameObject& a, GameObject& b) {
                                         Box(a, {0, 0, 0}, {60, 60, 60}, {4, 1, 1});
                                         Box(b, {-1.12f, -1.05f, -0.77f}, {60, 30, 45}, {1, 1, 4});
                                       },
                                       true},
                             ShapeCase{"SphereNearRotatedBoxFace",
                                       [](GameObject& a, GameObject& b) {
                                         Box(a, {0, 0, 0}, {0, 45, 0});
                                         Ball(b, {0.6f, 0, 0.6f}, 0.2f);  // 0.85 out along the diagonal, 0.35 from the face
                                       },
                                       false},
                             ShapeCase{"SphereTouchingRotatedBoxFace",
                                       [](GameObject& a, GameObject& b) {
                                         Box(a, {0, 0, 0}, {0, 45, 0});
                                         Ball(b, {0.42f, 0, 0.42f}, 0.2f);  // 0.09 from the face
                                       },
                                       true},
                             ShapeCase{"SpheresApart",
                                       [](GameObject& a, GameObject& b) {
                                         Ball(a, {0, 0, 0}, 0.5f);
                                         Ball(b, {1.01f, 0, 0}, 0.5f);
                                       },
                                       false},
                             ShapeCase{"SpheresOverlap",
                                       [](GameObject& a, GameObject& b) {
                                         Ball(a, {0, 0, 0}, 0.5f);
                                         Ball(b, {0.99f, 0, 0}, 0.5f);
                                       },
                                       true},
                             // The parent's scale stretches the child's box to 3 units along x.
                             ShapeCase{"ParentScaleStretchesBox",
                                       [](GameObject& a, GameObject& b) {
                                         GameObject* parent = GameObject::Create("Parent");
                                         parent->transform().localScale = Vector3(3, 1, 1);
                                         a.transform().SetParent(&parent->transform(), false);
                                         a.AddComponent<BoxCollider>();
                                         Ball(b, {1.6f, 0, 0}, 0.2f);
                                       },
                                       true},
                             // The sphere's radius takes the largest scale axis; the centre offset moves with rotation.
                             ShapeCase{"ScaledSphereWithRotatedCenter",
                                       [](GameObject& a, GameObject& b) {
                                         a.transform().localRotation = engine::math::Euler(0, 90, 0);
                                         a.transform().localScale = Vector3(1, 2, 1);
                                         auto& s = a.AddComponent<SphereCollider>();
                                         s.center = Vector3(0, 0, 2);  // ends up at +x 2 after the turn
                                         s.radius = 0.5f;              // 1.0 after scaling
                                         Ball(b, {2.9f, 0, 0}, 0.0f);
                                       },
                                       true},
                             ShapeCase{"BoxCenterOffset",
                                       [](GameObject& a, GameObject& b) {
                                         Box(a, {0, 0, 0}, {0, 0, 0});
                                         a.GetComponent<BoxCollider>()->center = Vector3(0, 5, 0);
                                         Ball(b, {0, 0, 0}, 0.1f);
                                       },
                                       false}),
                         [](const auto& test) { return std::string(test.param.name); });

// A probe just outside a 2 m zone, moved in by one change of its placement or its shape's fields
// after steps that saw it outside: the step must see each change (none is hidden by the shape it
// remembers).
struct ProbeCase {
  const char* name;
  bool sphere;  // a sphere of radius 0.5, else a unit box; at x = 1.6, reaching 1.1
  std::function<void(GameObject& probe, Collider& shape)> change;
};

class TriggersProbeTest : public TriggersTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(TriggersProbeTest, EveryChangeOfPlacementOrShapeReachesTheStep) {
  MakeBox("Zone", Vector3(0, 0, 0), true, Vector3(2.0f));
  GameObject* probe =
      GetParam().sphere ? MakeSphere("Probe", Vector3(1.6f, 0, 0), 0.5f, false) : MakeBox("Probe", Vector3(1.6f, 0, 0), false);
  EXPECT_EQ(FrameJournal(), Lines{});
  EXPECT_EQ(FrameJournal(), Lines{});
  GetParam().change(*probe, *probe->GetComponent<Collider>());
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Enter(Probe)", "Probe.Enter(Zone)", "Zone.Stay(Probe)", "Probe.Stay(Zone)"}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TriggersProbeTest,
    ::testing::Values(
        ProbeCase{"Moved", false, [](GameObject& o, Collider&) { o.transform().localPosition.x = 1.3f; }},
        // The unit box turned by 45 degrees reaches 0.71 from its centre along x.
        ProbeCase{"Turned", false, [](GameObject& o, Collider&) { o.transform().localRotation = engine::math::Euler(0, 45, 0); }},
        ProbeCase{"Scaled", false, [](GameObject& o, Collider&) { o.transform().localScale = Vector3(2.0f); }},
        ProbeCase{"CenterMoved", false, [](GameObject&, Collider& c) { c.center = Vector3(-0.5f, 0, 0); }},
        ProbeCase{"BoxGrown", false, [](GameObject&, Collider& c) { static_cast<BoxCollider&>(c).size = Vector3(2.0f); }},
        ProbeCase{"SphereGrown", true, [](GameObject&, Collider& c) { static_cast<SphereCollider&>(c).radius = 0.7f; }},
        ProbeCase{"SphereScaled", true, [](GameObject& o, Collider&) { o.transform().localScale = Vector3(1.0f, 1.5f, 1.0f); }},
        ProbeCase{"PutUnderAParent", false,
                  [](GameObject& o, Collider&) {
                    GameObject* parent = GameObject::Create("Parent");
                    parent->transform().localPosition = Vector3(-1.0f, 0, 0);
                    o.transform().SetParent(&parent->transform(), false);
                  }},
        ProbeCase{"ParentMoved", true,
                  [](GameObject& o, Collider&) {
                    // Under a parent at the origin first (a step sees it there, still outside).
                    GameObject* parent = GameObject::Create("Parent");
                    o.transform().SetParent(&parent->transform(), false);
                    engine::Engine::Instance().Frame();
                    parent->transform().localPosition = Vector3(-1.0f, 0, 0);
                  }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(TriggersTest, NegativeRadiusIsReportedOnceAndUsedAsItsSize) {
  engine::LogCapture log;
  MakeBox("Zone", Vector3(0, 0, 0), true);
  MakeSphere("Ball", Vector3(0.9f, 0, 0), -0.5f, false);
  EXPECT_EQ(FrameJournal().size(), 4u);
  engine.RunFrames(3);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "SphereCollider on 'Ball': field radius"));
}

TEST_F(TriggersTest, AColliderOfSizeNaNTouchesNothingAndHidesNoOtherPair) {
  // Enabled in this order: a zone from x = 1 to 3.5, a box from 5 to 6, the NaN box, and a ball
  // inside the zone (x 3 to 3.4). An order of the colliders along x that let the NaN stand
  // between the first two and the ball would end the zone's search at the box.
  MakeBox("Zone", Vector3(2.25f, 0, 0), true, Vector3(2.5f, 1.0f, 1.0f));
  MakeBox("Box", Vector3(5.5f, 0, 0), false);
  MakeBox("NaN", Vector3(4.0f, 0, 0), true, Vector3(std::nanf(""), 1.0f, 1.0f));
  MakeSphere("Ball", Vector3(3.2f, 0, 0), 0.2f, false);
  EXPECT_EQ(FrameJournal(), (Lines{"Zone.Enter(Ball)", "Ball.Enter(Zone)", "Zone.Stay(Ball)", "Ball.Stay(Zone)"}));
}

TEST_F(TriggersTest, RegisteredTypesCarryTheBaseFields) {
  const auto* type = engine::TypeRegistry::Get().Find("SphereCollider");
  ASSERT_NE(type, nullptr);
  GameObject* o = GameObject::Create("FromData");
  engine::Component* c = o->AddComponent(*type);
  ASSERT_NE(c, nullptr);
  engine::ValueContext ctx;
  EXPECT_TRUE(testsupport::IsOk(engine::SetField(*c, "isTrigger", true, ctx)));
  EXPECT_TRUE(testsupport::IsOk(engine::SetField(*c, "radius", 2.0, ctx)));
  EXPECT_TRUE(static_cast<SphereCollider*>(c)->isTrigger);
  EXPECT_FLOAT_EQ(static_cast<SphereCollider*>(c)->radius, 2.0f);
  EXPECT_EQ(engine::TypeRegistry::Get().Find("Collider")->create, nullptr);
}

}  // namespace
