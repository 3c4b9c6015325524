// HumanoidRig: the part table, building or re-binding the parts, and the poses.
#include "engine/anim/HumanoidRig.h"

#include "engine/anim/AnimSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kBreathsPerSecond = 0.25f;
// Matches the leg offsets in Plan: 0.53 - 0.02 (hip) - 0.245 (knee) - 0.245 (shoe) - 0.02 (half
// the shoe) = 0, so the soles rest at the object's origin. Change one and the others must follow.
constexpr float kHipHeight = 0.53f;    // of the height, standing
// With the thighs level, only the shin counts: 0.285 - 0.02 - 0.245 - 0.02 = 0, again soles on the
// floor.
constexpr float kSeatHeight = 0.285f;  // pelvis over the floor when seated: shin and foot

// Entry j fills joints_[j], so the order must match the joint constants Pose indexes with, and
// each name must be a part in Plan.
const char* kJointNames[] = {"Pelvis",    "Chest",        "Head",          "LeftHip",   "RightHip",  "LeftKnee",
                             "RightKnee", "LeftShoulder", "RightShoulder", "LeftElbow", "RightElbow"};

Quaternion Pitch(float degrees) { return math::AngleAxis(degrees, Vector3(1, 0, 0)); }

// Keeps the fractional part, 1.25 giving 0.25, so phases stay small and lose no float precision
// over a long run.
float Wrap01(float x) { return x - std::floor(x); }

}  // namespace

// Built once and shared by all rigs. Offsets are relative to the parent and, like scales, are
// fractions of the body height. Parts with a mesh have no children, so their uneven scales distort
// nothing below them; the joints between them carry the hierarchy.
const std::vector<HumanoidRig::PartPlan>& HumanoidRig::Plan() {
  static const std::vector<PartPlan> plan = [] {
    std::vector<PartPlan> s;
    auto add = [&](std::string name, const std::string& parent, const char* mesh, Slot slot, Vector3 pos,
                   Vector3 scale = Vector3(1.0f)) {
      // Looks only among parts already added, so a parent must be listed before its children;
      // BindExisting and Build rely on that order. A name not found gives -1, meaning the rig's
      // own object.
      int parentIndex = -1;
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i].name == parent) parentIndex = static_cast<int>(i);
      s.push_back({std::move(name), parentIndex, mesh, slot, pos, scale});
    };
    // Capsules are 0.5 across and 1 tall at scale 1, so their x and z scale is twice the thickness.
    add("Rig", "", nullptr, Slot::None, {0, 0, 0});
    add("Pelvis", "Rig", nullptr, Slot::None, {0, kHipHeight, 0});
    add("Waist", "Pelvis", "Box", Slot::Trousers, {0, -0.01f, 0}, {0.2f, 0.08f, 0.115f});
    for (const char* side : {"Left", "Right"}) {
      const float x = std::string(side) == "Left" ? -1.0f : 1.0f;
      const std::string n(side);
      add(n + "Hip", "Pelvis", nullptr, Slot::None, {0.055f * x, -0.02f, 0});
      // Spans from 0.01 above the hip to 0.255 below it, a little past the knee at 0.245, so no
      // gap opens when the knee bends.
      add(n + "Thigh", n + "Hip", "Capsule", Slot::Trousers, {0, -0.1225f, 0}, {0.15f, 0.265f, 0.15f});
      add(n + "Knee", n + "Hip", nullptr, Slot::None, {0, -0.245f, 0});
      add(n + "Shin", n + "Knee", "Capsule", Slot::Trousers, {0, -0.1125f, 0}, {0.13f, 0.24f, 0.13f});
      add(n + "Shoe", n + "Knee", "Box", Slot::Shoe, {0, -0.245f, 0.03f}, {0.06f, 0.04f, 0.14f});
    }
    add("Chest", "Pelvis", nullptr, Slot::None, {0, 0, 0});
    add("Torso", "Chest", "Box", Slot::Shirt, {0, 0.135f, 0}, {0.22f, 0.31f, 0.12f});
    add("Neck", "Chest", "Cylinder", Slot::Skin, {0, 0.3f, 0}, {0.05f, 0.05f, 0.05f});
    add("Head", "Chest", nullptr, Slot::None, {0, 0.405f, 0});
    add("Skull", "Head", "Sphere", Slot::Skin, {0, 0, 0}, {0.12f, 0.13f, 0.125f});
    // Wider than the skull but raised and set back, which leaves the face showing.
    add("Hair", "Head", "Sphere", Slot::Hair, {0, 0.03f, -0.008f}, {0.135f, 0.09f, 0.14f});
    add("Nose", "Head", "Box", Slot::Skin, {0, -0.005f, 0.062f}, {0.018f, 0.025f, 0.02f});
    for (const char* side : {"Left", "Right"}) {
      const float x = std::string(side) == "Left" ? -1.0f : 1.0f;
      const std::string n(side);
      add(n + "Shoulder", "Chest", nullptr, Slot::None, {0.135f * x, 0.28f, 0});
      add(n + "UpperArm", n + "Shoulder", "Capsule", Slot::Shirt, {0, -0.085f, 0}, {0.12f, 0.19f, 0.12f});
      add(n + "Elbow", n + "Shoulder", nullptr, Slot::None, {0, -0.17f, 0});
      add(n + "Forearm", n + "Elbow", "Capsule", Slot::Shirt, {0, -0.075f, 0}, {0.1f, 0.17f, 0.1f});
      add(n + "Hand", n + "Elbow", "Sphere", Slot::Skin, {0, -0.165f, 0}, {0.05f, 0.06f, 0.05f});
    }
    return s;
  }();
  return plan;
}

void HumanoidRig::Awake() {
  // A copy of a rigged object (Instantiate) already carries the parts: use them.
  if (!BindExisting()) Build();
  Refresh();
  // A zero step puts the joints in their pose at once without advancing the walk or breath phase.
  Pose(0.0f);
}

void HumanoidRig::OnEnable() { Engine::Instance().GetSystem<AnimSystem>().Register(*this); }

void HumanoidRig::OnDisable() {
  // Looks the engine and the system up without requiring either, so a rig can be disabled when
  // they don't exist.
  if (auto* e = Engine::TryInstance())
    if (auto* anim = e->FindSystem<AnimSystem>()) anim->Unregister(*this);
}

// All or nothing: parts_ and joints_ are written only after every planned part has been found
// under its expected parent, so a false return leaves them for Build to fill.
bool HumanoidRig::BindExisting() {
  const auto& plan = Plan();
  std::vector<Transform*> found(plan.size(), nullptr);
  for (size_t i = 0; i < plan.size(); ++i) {
    Transform* parent = plan[i].parent < 0 ? &transform() : found[plan[i].parent];
    found[i] = parent ? parent->Find(plan[i].name) : nullptr;
    if (!found[i]) {
      // A missing root part is the normal case of an object that was never rigged, so only a later
      // gap is reported.
      if (i > 0)
        Log::Warning("HumanoidRig on '{}': the existing rig lacks '{}'; building a new one", gameObject().path(), plan[i].name);
      return false;
    }
  }
  parts_.assign(found.begin(), found.end());
  for (int j = 0; j < JointCount; ++j)
    for (size_t i = 0; i < plan.size(); ++i)
      if (plan[i].name == kJointNames[j]) joints_[j] = parts_[i];
  return true;
}

// Creates the hierarchy and the renderers only; positions, scales and colours come from the
// Refresh that must follow.
void HumanoidRig::Build() {
  const auto& plan = Plan();
  parts_.assign(plan.size(), nullptr);
  for (size_t i = 0; i < plan.size(); ++i) {
    Transform* parent = plan[i].parent < 0 ? &transform() : parts_[plan[i].parent].get();
    GameObject* part = GameObject::Create(plan[i].name, parent);
    if (plan[i].mesh) {
      auto& renderer = part->AddComponent<MeshRenderer>();
      renderer.mesh = plan[i].mesh;
    }
    parts_[i] = &part->transform();
  }
  for (int j = 0; j < JointCount; ++j)
    for (size_t i = 0; i < plan.size(); ++i)
      if (plan[i].name == kJointNames[j]) joints_[j] = parts_[i];
}

float HumanoidRig::SafeHeight() const {
  // NaN fails the comparison, so it takes the fallback along with zero, negative and infinite
  // heights. Refresh asks at every pose, hence the flag that limits the warning to one.
  if (height > 0.0f && std::isfinite(height)) return height;
  if (!reportedBadHeight_) {
    reportedBadHeight_ = true;
    Log::Warning("HumanoidRig on '{}': field height {} is not a size; using 1.75", gameObject().path(), height);
  }
  return 1.75f;
}

Color HumanoidRig::ColorOf(Slot slot) const {
  switch (slot) {
    case Slot::Shirt: return shirtColor;
    case Slot::Trousers: return trousersColor;
    case Slot::Skin: return skinColor;
    case Slot::Hair: return hairColor;
    case Slot::Shoe: return shoeColor;
    case Slot::None: break;
  }
  return Color{};
}

// Compares the fields with what was last applied, so a height or colour changed at run time shows
// at the next pose, and an unchanged rig costs little.
void HumanoidRig::Refresh() {
  const auto& plan = Plan();
  const float h = SafeHeight();
  if (h != laidOutHeight_) {
    laidOutHeight_ = h;
    for (size_t i = 0; i < plan.size(); ++i) {
      parts_[i]->localPosition = plan[i].position * h;
      // Joints keep scale 1 because the offsets of their children are already multiplied by the
      // height; scaling both would apply it twice.
      parts_[i]->localScale = plan[i].mesh ? plan[i].scale * h : Vector3(1.0f);
    }
  }
  // A new colour slot needs an entry here as well as in ColorOf, or a change to it alone would not
  // trigger repainting.
  const std::array<Color, 5> colors{shirtColor, trousersColor, skinColor, hairColor, shoeColor};
  if (!painted_ || colors != paintedColors_) {
    painted_ = true;
    paintedColors_ = colors;
    for (size_t i = 0; i < plan.size(); ++i)
      if (plan[i].slot != Slot::None)
        if (auto* renderer = parts_[i]->gameObject().GetComponent<MeshRenderer>()) renderer->color = ColorOf(plan[i].slot);
  }
}

void HumanoidRig::Pose(float dt) {
  if (parts_.empty()) return;
  for (const Ref<Transform>& part : parts_)
    if (!part) {
      // A part was destroyed: the rig stops posing rather than reach for what is gone.
      Log::Warning("HumanoidRig on '{}': a part of the rig was destroyed; the rig stops posing", gameObject().path());
      // An empty list makes later calls return at the top, so the warning appears once.
      parts_.clear();
      return;
    }
  // Has to run before the pose is written, since a new layout resets every local position, the
  // pelvis included.
  Refresh();
  const float h = laidOutHeight_;

  const Animator* animator = GetComponent<Animator>();
  const float value = animator ? animator->GetFloat(walkParameter) : 0.0f;
  // With walkFullAt 2, a value of 1 gives weight 0.5 and anything from 2 up gives 1. A walkFullAt
  // of zero or less turns the parameter into a switch.
  float target = walkFullAt > 0.0f ? math::Clamp01(value / walkFullAt) : (value > 0.0f ? 1.0f : 0.0f);
  if (seated) target = 0.0f;
  if (blendSpeed <= 0.0f) {
    walkWeight_ = target;
  } else {
    float stepMax = blendSpeed * dt;
    // Moves by at most stepMax and never overshoots: at blendSpeed 4 and dt 0.05 the weight
    // changes by up to 0.2. It lands exactly on 0, which stops the walk phase below.
    walkWeight_ += std::clamp(target - walkWeight_, -stepMax, stepMax);
  }
  const float w = walkWeight_;
  if (w > 0.0f) {
    // Faster than full weight: a little quicker cadence, not only longer strides.
    float full = walkFullAt > 0.0f ? walkFullAt : 1.0f;
    // The square root softens the effect: four times the full speed doubles the cadence, and
    // anything up to full speed leaves it at strideRate cycles per second.
    float cadence = strideRate * std::sqrt(std::max(value, full) / full);
    walkPhase_ = Wrap01(walkPhase_ + dt * cadence);
  }
  breathPhase_ = Wrap01(breathPhase_ + dt * kBreathsPerSecond);

  const float s = std::sin(kTwoPi * walkPhase_);
  const float c = std::cos(kTwoPi * walkPhase_);
  const float breath = std::sin(kTwoPi * breathPhase_);
  const float sway = std::sin(0.5f * kTwoPi * breathPhase_);

  if (seated) {
    // Seated angles are set outright, without the walk weight. The hip's -90 and the knee's 90
    // cancel, so the thigh points forward and the shin hangs straight down.
    joints_[Pelvis]->localPosition = Vector3(0.0f, kSeatHeight * h, 0.0f);
    joints_[LeftHip]->localRotation = joints_[RightHip]->localRotation = Pitch(-90.0f);
    joints_[LeftKnee]->localRotation = joints_[RightKnee]->localRotation = Pitch(90.0f);
    joints_[LeftShoulder]->localRotation = joints_[RightShoulder]->localRotation = Pitch(-35.0f);
    joints_[LeftElbow]->localRotation = joints_[RightElbow]->localRotation = Pitch(-55.0f);
  } else {
    // A forward swing is a negative turn about x; the left leg and the right arm swing together.
    joints_[Pelvis]->localPosition = Vector3(0.0f, (kHipHeight + 0.008f * w * std::cos(2.0f * kTwoPi * walkPhase_)) * h, 0.0f);
    // At phase 0.25 with full weight and a strideAngle of 30, the left hip is at -30 and the right
    // at 30; at 0.75 they have changed places. Every stride term is scaled by w, so the pose
    // settles to standing as w falls to 0.
    joints_[LeftHip]->localRotation = Pitch(-strideAngle * s * w);
    joints_[RightHip]->localRotation = Pitch(strideAngle * s * w);
    // Knees bend while their leg swings through.
    joints_[LeftKnee]->localRotation = Pitch(35.0f * w * std::max(0.0f, c));
    // c is positive exactly while s rises, that is while the left leg moves forward, so the knees
    // take turns: at phase 0 the left bends by 35 degrees, at 0.5 the right.
    joints_[RightKnee]->localRotation = Pitch(35.0f * w * std::max(0.0f, -c));
    joints_[LeftShoulder]->localRotation = Pitch(armSwingAngle * s * w);
    joints_[RightShoulder]->localRotation = Pitch(-armSwingAngle * s * w);
    joints_[LeftElbow]->localRotation = joints_[RightElbow]->localRotation = Pitch(-15.0f * w);
  }
  // Breathing and a slow sway in the upper body; the chest turns a little against the stride.
  joints_[Chest]->localRotation = math::Euler(Vector3(1.2f * breathing * breath, -6.0f * s * w, 0.8f * breathing * sway));
  // The head hangs from the chest, so this takes back half of the chest's 1.2 degree pitch and
  // keeps the gaze steadier.
  joints_[Head]->localRotation = Pitch(-0.6f * breathing * breath);
}

void HumanoidRig::Reflect(TypeBuilder<HumanoidRig>& t) {
  // Plain fields need no setter, because Refresh and Pose read them afresh at each pose.
  t.Field("height", &HumanoidRig::height)
      .Field("shirtColor", &HumanoidRig::shirtColor)
      .Field("trousersColor", &HumanoidRig::trousersColor)
      .Field("skinColor", &HumanoidRig::skinColor)
      .Field("hairColor", &HumanoidRig::hairColor)
      .Field("shoeColor", &HumanoidRig::shoeColor)
      .Field("walkParameter", &HumanoidRig::walkParameter)
      .Field("walkFullAt", &HumanoidRig::walkFullAt)
      .Field("strideRate", &HumanoidRig::strideRate)
      .Field("strideAngle", &HumanoidRig::strideAngle)
      .Field("armSwingAngle", &HumanoidRig::armSwingAngle)
      .Field("blendSpeed", &HumanoidRig::blendSpeed)
      .Field("seated", &HumanoidRig::seated)
      .Field("breathing", &HumanoidRig::breathing)
      .Private("walkWeight", &HumanoidRig::walkWeight_)
      .Private("walkPhase", &HumanoidRig::walkPhase_);
}

}  // namespace engine
