// Animator parameters and the primitive humanoid rig: parts built once with their colours, the
// rest pose at walk weight 0, legs swinging in opposite phase, the seated pose, time scale 0.
#include "support/EngineFixture.h"

#include "engine/anim/AnimSystem.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/TypeBuilder.h"

#include <cmath>
#include <functional>

using engine::Animator;
using engine::GameObject;
using engine::HumanoidRig;
using engine::MeshRenderer;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// Builds a person from primitives, feeds its Animator parameters, runs frames and reads the pose
// back from the joint transforms. `LoadPerson` supplies the usual scene, with an Animator beside
// the rig; tests then look up parts by path and turn joint rotations into signed angles.
// Parameters set on the Animator reach the limbs through the rig's walk weight when a frame runs,
// so a check of the pose comes after at least one frame. The tests also count the built objects to
// show that the rig is made once.
class AnimationTest : public testsupport::EngineTest {
 protected:
  AnimationTest() { engine::RegisterAnimTypes(); }

  // A scene with one person; `setup` sets the rig's fields before it wakes, as a scene file does.
  HumanoidRig& LoadPerson(const std::function<void(HumanoidRig&)>& setup = {}) {
    // The scene function refers to `setup` by reference, so it is meant for the load a few lines
    // down, while the argument still exists.
    engine.RegisterScene("Class", [&](engine::Scene&) {
      GameObject* person = GameObject::Create("Teacher");
      person->AddComponent<Animator>();
      auto& rig = person->AddComponent<HumanoidRig>();
      // `setup` is empty by default, and calling an empty `std::function` throws.
      if (setup) setup(rig);
    });
    EXPECT_TRUE(engine.LoadSceneNow("Class")) << engine.lastLoadError();
    return *GameObject::Find("Teacher")->GetComponent<HumanoidRig>();
  }
  // The path starts below the person's own transform, hence the leading "Rig/" in the callers.
  static Transform& Part(HumanoidRig& rig, const char* path) {
    Transform* t = rig.transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return *t;
  }
  // Signed swing of a joint about its x axis, degrees (negative swings forward).
  static float Swing(Transform& joint) {
    // For a turn by angle a about x, q.x is sin(a/2) and q.w is cos(a/2), so twice their atan2
    // gives a with its sign. At -90 degrees they are about -0.707 and 0.707: atan2 gives -45,
    // doubled to -90. The y and z parts are ignored, so the result holds only for joints that turn
    // about x alone.
    Quaternion q = joint.localRotation;
    return glm::degrees(2.0f * std::atan2(q.x, q.w));
  }
  static int CountObjects(Transform& t) {
    int n = 0;
    t.gameObject().ForEachInSubtree([&](GameObject&) { ++n; });
    return n;
  }
};

TEST_F(AnimationTest, AnimatorParametersReadZeroWhenUnknownAndListForTheConsole) {
  engine.RegisterScene("S", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  auto& animator = GameObject::Create("A")->AddComponent<Animator>();
  // Reading an unknown parameter gives 0 or false and must not create it, which `HasParameter`
  // confirms after both reads.
  EXPECT_EQ(animator.GetFloat("Walking"), 0.0f);
  EXPECT_FALSE(animator.GetBool("Sitting"));
  EXPECT_FALSE(animator.HasParameter("Walking"));
  animator.SetFloat("Walking", 2.5f);
  animator.SetBool("Sitting", true);
  EXPECT_EQ(animator.GetFloat("Walking"), 2.5f);
  EXPECT_TRUE(animator.GetBool("Sitting"));
  // A bool can be read as a float, true being 1, and the list below writes it as "Sitting=1" as
  // well. The list is ordered by name, not by when a value was set.
  EXPECT_EQ(animator.GetFloat("Sitting"), 1.0f);
  EXPECT_EQ(testsupport::FieldOf(animator, "parameters"), "Sitting=1 Walking=2.5");

  // The capture has to exist before the field is set, or the warning would go unrecorded.
  engine::LogCapture log;
  engine::ValueContext ctx;
  // Setting the field replaces the whole list: "Sitting" is gone afterwards. Commas and spaces
  // both separate entries. The malformed "Waving=x" is skipped with a warning, while its
  // neighbours are kept and the call still reports success.
  EXPECT_TRUE(testsupport::IsOk(engine::SetField(animator, "parameters", "Walking=0.5, Waving=x Speed=3", ctx)));
  EXPECT_EQ(animator.parameterList(), "Speed=3 Walking=0.5");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Animator on 'A': field parameters: \"Waving=x\""));
}

// The colours differ from one another, so a part that took the wrong field would show. They are
// set before the rig wakes, which also makes the height count when the parts are built.
TEST_F(AnimationTest, PartsAreBuiltOnceWithTheAuthoredColoursAndHeight) {
  const engine::Color shirt{0.9f, 0.1f, 0.1f, 1.0f}, trousers{0.1f, 0.1f, 0.8f, 1.0f};
  const engine::Color skin{0.8f, 0.6f, 0.5f, 1.0f}, hair{0.9f, 0.8f, 0.2f, 1.0f};
  HumanoidRig& rig = LoadPerson([&](HumanoidRig& r) {
    r.height = 2.0f;
    r.shirtColor = shirt;
    r.trousersColor = trousers;
    r.skinColor = skin;
    r.hairColor = hair;
  });
  ASSERT_NE(rig.rigRoot(), nullptr);
  EXPECT_EQ(rig.transform().childCount(), 1);
  // Kept as the baseline: later checks compare against this count, so adding a part to the rig
  // does not break the test.
  const int parts = CountObjects(*rig.rigRoot());
  struct Expect {
    const char* path;
    const char* mesh;
    engine::Color color;
  };
  for (const Expect& e :
       {Expect{"Rig/Pelvis/Chest/Torso", "Box", shirt}, Expect{"Rig/Pelvis/Chest/LeftShoulder/LeftUpperArm", "Capsule", shirt},
        Expect{"Rig/Pelvis/Chest/RightShoulder/RightElbow/RightForearm", "Capsule", shirt},
        Expect{"Rig/Pelvis/LeftHip/LeftThigh", "Capsule", trousers},
        Expect{"Rig/Pelvis/RightHip/RightKnee/RightShin", "Capsule", trousers},
        Expect{"Rig/Pelvis/Chest/Head/Skull", "Sphere", skin},
        Expect{"Rig/Pelvis/Chest/LeftShoulder/LeftElbow/LeftHand", "Sphere", skin},
        Expect{"Rig/Pelvis/Chest/Head/Hair", "Sphere", hair}}) {
    auto* renderer = Part(rig, e.path).gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr) << e.path;
    EXPECT_EQ(renderer->mesh, e.mesh) << e.path;
    EXPECT_EQ(renderer->color, e.color) << e.path;
  }
  // The top of the hair is at the authored height, the soles on the floor.
  engine.Frame();
  Transform& hairPart = Part(rig, "Rig/Pelvis/Chest/Head/Hair");
  Transform& shoe = Part(rig, "Rig/Pelvis/LeftHip/LeftKnee/LeftShoe");
  // The position is the middle of the part and its y scale the full height, so half the scale up
  // gives the top and, for the shoe, half the scale down gives the sole.
  float top = hairPart.position().y + hairPart.lossyScale().y * 0.5f;
  float sole = shoe.position().y - shoe.lossyScale().y * 0.5f;
  EXPECT_NEAR(top, 2.0f, 0.05f);
  EXPECT_NEAR(sole, 0.0f, 0.02f);

  // Frames, a colour change, a disable and enable and a copy build nothing more.
  rig.shirtColor = trousers;
  engine.RunFrames(5);
  // Changing the field on a live rig must recolour the existing renderer, without building a new
  // part.
  EXPECT_EQ(Part(rig, "Rig/Pelvis/Chest/Torso").gameObject().GetComponent<MeshRenderer>()->color, trousers);
  rig.gameObject().SetActive(false);
  rig.gameObject().SetActive(true);
  engine.Frame();
  EXPECT_EQ(rig.transform().childCount(), 1);
  EXPECT_EQ(CountObjects(*rig.rigRoot()), parts);
  // The constructor registers only the animation types, but the person to be copied now carries
  // MeshRenderers as well.
  engine::RegisterRenderTypes();
  GameObject* copy = GameObject::Instantiate(rig.gameObject());
  // The copy already contains a "Rig" child from the original. The copied component has to adopt
  // it, since building its own would give two children.
  EXPECT_EQ(copy->transform().childCount(), 1);
  auto* copiedRig = copy->GetComponent<HumanoidRig>();
  ASSERT_NE(copiedRig, nullptr);
  EXPECT_EQ(CountObjects(*copiedRig->rigRoot()), parts);
  // The root must lie under the copy; a pointer still aimed at the original's parts would animate
  // the wrong person.
  EXPECT_TRUE(copiedRig->rigRoot()->IsChildOf(copy->transform()));
}

// The joints that walking swings. Chest is left out because breathing keeps turning it, so it has
// no exact rest rotation to compare with.
const char* const kLimbs[] = {"Rig/Pelvis/LeftHip",
                              "Rig/Pelvis/RightHip",
                              "Rig/Pelvis/LeftHip/LeftKnee",
                              "Rig/Pelvis/RightHip/RightKnee",
                              "Rig/Pelvis/Chest/LeftShoulder",
                              "Rig/Pelvis/Chest/RightShoulder",
                              "Rig/Pelvis/Chest/LeftShoulder/LeftElbow",
                              "Rig/Pelvis/Chest/RightShoulder/RightElbow"};

TEST_F(AnimationTest, WalkWeightZeroGivesTheRestPose) {
  HumanoidRig& rig = LoadPerson();
  auto* animator = rig.GetComponent<Animator>();
  // Walking, then stopping: the weight eases back to 0 and the limbs return to rest exactly.
  animator->SetFloat("Walking", 3.0f);
  engine.RunFrames(40);
  // Absolute values are added because the hips swing in opposite directions and their plain sum
  // would cancel out.
  EXPECT_GT(std::fabs(Swing(Part(rig, "Rig/Pelvis/LeftHip"))) + std::fabs(Swing(Part(rig, "Rig/Pelvis/RightHip"))), 1.0f);
  animator->SetFloat("Walking", 0.0f);
  engine.RunFrames(30);
  // Compared exactly: the easing has to arrive at 0, not merely come close, or the limbs would
  // keep a trace of the stride.
  EXPECT_EQ(rig.walkWeight(), 0.0f);
  for (const char* limb : kLimbs) EXPECT_EQ(Part(rig, limb).localRotation, Quaternion(1, 0, 0, 0)) << limb;
  // The pelvis rests at 0.53 of the person's height, so walking may leave no vertical offset
  // behind either.
  EXPECT_FLOAT_EQ(Part(rig, "Rig/Pelvis").localPosition.y, 0.53f * rig.height);
  // Breathing still moves the upper body.
  Quaternion chest = Part(rig, "Rig/Pelvis/Chest").localRotation;
  engine.RunFrames(30);
  EXPECT_NE(Part(rig, "Rig/Pelvis/Chest").localRotation, chest);
}

TEST_F(AnimationTest, WalkSwingsTheLegsInOppositePhaseWithTheArmsAgainstThem) {
  // With a blend speed of 0 the weight jumps to its target at once. Otherwise the easing would
  // shrink the first swings and blur the comparison of the extremes.
  HumanoidRig& rig = LoadPerson([](HumanoidRig& r) { r.blendSpeed = 0.0f; });
  rig.GetComponent<Animator>()->SetFloat("Walking", 1.0f);
  Transform& leftHip = Part(rig, "Rig/Pelvis/LeftHip");
  Transform& rightHip = Part(rig, "Rig/Pelvis/RightHip");
  Transform& leftShoulder = Part(rig, "Rig/Pelvis/Chest/LeftShoulder");
  float minLeft = 0.0f, maxLeft = 0.0f;
  // 1.6 cycles per second: 60 frames hold more than one whole stride.
  for (int i = 0; i < 60; ++i) {
    engine.Frame();
    float l = Swing(leftHip), r = Swing(rightHip);
    EXPECT_NEAR(l, -r, 1e-3f) << "frame " << i;
    // The arm is the hip's swing reversed and scaled by the ratio of the two angles. With a stride
    // of 30 degrees and an arm swing of 20, a hip at 15 would put the shoulder on the same side at
    // -10.
    EXPECT_NEAR(Swing(leftShoulder), -l * rig.armSwingAngle / rig.strideAngle, 1e-3f) << "frame " << i;
    minLeft = std::min(minLeft, l);
    maxLeft = std::max(maxLeft, l);
  }
  // Frames sample the swing at intervals and can step over its peak, so a degree of slack is
  // allowed.
  EXPECT_NEAR(minLeft, -rig.strideAngle, 1.0f);
  EXPECT_NEAR(maxLeft, rig.strideAngle, 1.0f);

  // Time scale 0 holds the pose.
  float held = Swing(leftHip);
  // Frames still run from here on, but the animation clock stands still, so the angle must be
  // equal to the last bit.
  engine::Time::SetTimeScale(0.0f);
  engine.RunFrames(10);
  EXPECT_EQ(Swing(leftHip), held);
}

// The weight is the parameter divided by `walkFullAt`, capped at 1: a Speed of 2 over 4 gives 0.5,
// and 9 over 4 would be 2.25 but gives 1. The blend speed of 0 lets one frame be enough for each
// check.
TEST_F(AnimationTest, WalkWeightFollowsTheNamedParameter) {
  HumanoidRig& rig = LoadPerson([](HumanoidRig& r) {
    r.walkParameter = "Speed";
    r.walkFullAt = 4.0f;
    r.blendSpeed = 0.0f;
  });
  auto* animator = rig.GetComponent<Animator>();
  animator->SetFloat("Walking", 4.0f);  // not the rig's parameter
  engine.Frame();
  EXPECT_EQ(rig.walkWeight(), 0.0f);
  animator->SetFloat("Speed", 2.0f);
  engine.Frame();
  EXPECT_FLOAT_EQ(rig.walkWeight(), 0.5f);
  animator->SetFloat("Speed", 9.0f);
  engine.Frame();
  EXPECT_FLOAT_EQ(rig.walkWeight(), 1.0f);
}

// A walking value that would normally swing the legs is set on purpose, and the weight must stay
// 0. The hip turns by -90 degrees and the knee by +90, which cancel, so the shin hangs straight
// down below a level thigh.
TEST_F(AnimationTest, SeatedPoseBendsTheLegsOnAChairAndIgnoresTheWalk) {
  HumanoidRig& rig = LoadPerson([](HumanoidRig& r) { r.seated = true; });
  rig.GetComponent<Animator>()->SetFloat("Walking", 5.0f);
  engine.RunFrames(10);
  EXPECT_EQ(rig.walkWeight(), 0.0f);
  EXPECT_NEAR(Swing(Part(rig, "Rig/Pelvis/LeftHip")), -90.0f, 1e-3f);
  EXPECT_NEAR(Swing(Part(rig, "Rig/Pelvis/RightHip/RightKnee")), 90.0f, 1e-3f);
  // Thighs point forward, shins down to the floor, forearms forward at desk height.
  Transform& knee = Part(rig, "Rig/Pelvis/LeftHip/LeftKnee");
  Transform& hip = Part(rig, "Rig/Pelvis/LeftHip");
  // Forward is +z. The distance is measured against the person's height, so it does not depend on
  // the default size.
  EXPECT_GT(knee.position().z - hip.position().z, 0.2f * rig.height);
  Transform& shoe = Part(rig, "Rig/Pelvis/LeftHip/LeftKnee/LeftShoe");
  EXPECT_NEAR(shoe.position().y - shoe.lossyScale().y * 0.5f, 0.0f, 0.03f);
  Transform& elbow = Part(rig, "Rig/Pelvis/Chest/RightShoulder/RightElbow");
  Transform& hand = Part(rig, "Rig/Pelvis/Chest/RightShoulder/RightElbow/RightHand");
  EXPECT_GT(hand.position().z - elbow.position().z, 0.1f * rig.height);
  // This one is an absolute height in the world, so unlike the checks above it depends on the
  // rig's default height.
  EXPECT_NEAR(elbow.position().y, 0.75f, 0.1f);
}

TEST_F(AnimationTest, MissingAnimatorPosesAtRestAndRigsLeaveTheSystemWhenDisabled) {
  // No Animator is added here: the rig has to cope without one and hold its rest pose.
  engine.RegisterScene("S", [](engine::Scene&) { GameObject::Create("Statue")->AddComponent<HumanoidRig>(); });
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  auto* rig = GameObject::Find("Statue")->GetComponent<HumanoidRig>();
  engine.RunFrames(5);
  EXPECT_EQ(Part(*rig, "Rig/Pelvis/LeftHip").localRotation, Quaternion(1, 0, 0, 0));
  auto& anim = engine.GetSystem<engine::AnimSystem>();
  EXPECT_EQ(anim.rigCount(), 1);
  rig->SetEnabled(false);
  // No frame runs in between, so disabling must take the rig off the system's list immediately.
  EXPECT_EQ(anim.rigCount(), 0);
  GameObject::Destroy(&rig->gameObject());
  engine.Frame();
  // Destroying a rig that is already disabled must not take it off a second time; the count stays
  // at 0.
  EXPECT_EQ(anim.rigCount(), 0);
}

}  // namespace
