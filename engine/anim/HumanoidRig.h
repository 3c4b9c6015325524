// HumanoidRig: a person made of primitive meshes (torso, head, arms, legs as child objects with
// MeshRenderers), built once at Awake and posed every frame after navigation (LateUpdate,
// order 200) from the Animator on the same object: a walk cycle weighted by the float parameter
// `walkParameter`, an optional seated pose, and an idle breathing sway.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"

#include <array>
#include <string>
#include <vector>

namespace engine {

class Transform;

class HumanoidRig : public Behaviour {
 public:
  float height = 1.75f;  // from the soles to the top of the head, in units
  Color shirtColor{0.32f, 0.42f, 0.62f, 1.0f};
  Color trousersColor{0.18f, 0.18f, 0.24f, 1.0f};
  Color skinColor{0.93f, 0.76f, 0.62f, 1.0f};
  Color hairColor{0.16f, 0.11f, 0.07f, 1.0f};
  Color shoeColor{0.08f, 0.07f, 0.07f, 1.0f};

  std::string walkParameter = "Walking";
  // The parameter value at which the walk has its full weight (a speed, for an agent's speed).
  float walkFullAt = 1.0f;
  // Walk cycles per second at full weight; faster values of the parameter step a little faster.
  float strideRate = 1.6f;
  float strideAngle = 28.0f;    // hip swing each way, degrees
  float armSwingAngle = 22.0f;  // shoulder swing each way, degrees
  // How fast the walk weight follows the parameter, per second (0: at once).
  float blendSpeed = 6.0f;
  // Students: legs bent on a chair, forearms on the desk; no walk.
  bool seated = false;
  // Scale of the idle sway of the upper body (0: still).
  float breathing = 1.0f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // One frame of posing, `dt` seconds of scaled time.
  void Pose(float dt);

  float walkWeight() const { return walkWeight_; }
  // The child holding the parts ("Rig"); null before Awake.
  Transform* rigRoot() const { return parts_.empty() ? nullptr : parts_[0]; }

  static void Reflect(TypeBuilder<HumanoidRig>& t);

 private:
  enum class Slot { None, Shirt, Trousers, Skin, Hair, Shoe };
  struct PartPlan {
    std::string name;
    int parent;        // index into the plan; -1 for the rig's own object
    const char* mesh;  // null for a joint
    Slot slot;
    Vector3 position;  // in units of height
    Vector3 scale;     // in units of height (meshes only)
  };
  enum Joint {
    Pelvis,
    Chest,
    Head,
    LeftHip,
    RightHip,
    LeftKnee,
    RightKnee,
    LeftShoulder,
    RightShoulder,
    LeftElbow,
    RightElbow,
    JointCount
  };

  static const std::vector<PartPlan>& Plan();
  bool BindExisting();
  void Build();
  void Refresh();
  float SafeHeight() const;
  Color ColorOf(Slot slot) const;

  // The rig's own child objects, checked: game code may destroy one.
  std::vector<Ref<Transform>> parts_;  // parallel to Plan()
  std::array<Ref<Transform>, JointCount> joints_{};
  float walkWeight_ = 0.0f;
  float walkPhase_ = 0.0f;  // cycles, in [0, 1)
  float breathPhase_ = 0.0f;
  // What the parts were last laid out and painted with.
  float laidOutHeight_ = -1.0f;
  std::array<Color, 5> paintedColors_{};
  bool painted_ = false;
  mutable bool reportedBadHeight_ = false;
};

}  // namespace engine
