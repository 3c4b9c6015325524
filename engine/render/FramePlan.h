// FramePlan: everything a backend needs to draw one frame, worked out without any graphics
// API: the cameras in drawing order with their matrices and lights, the draws, the effects.
// Each camera lists what it sees, nearest first: the chunks of the static batches and the moving
// renderers whose boxes reach its view (see Frustum.h), each with the camera's point lights
// that reach it.
#pragma once

#include "engine/core/MathUtil.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/ViewportRect.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class MeshRenderer;

inline constexpr int kMaxPointLights = 8;

struct PointLightData {
  Vector3 position{0.0f};
  Vector3 color{0.0f};  // colour times intensity
  float range = 0.0f;
  bool operator==(const PointLightData&) const = default;
};

struct LightSet {
  Vector3 ambient{0.0f};
  bool hasDirectional = false;
  Vector3 directionToLight{0.0f, 1.0f, 0.0f};
  Vector3 directionalColor{0.0f};  // colour times intensity
  int pointCount = 0;
  std::array<PointLightData, kMaxPointLights> points{};
  bool operator==(const LightSet&) const = default;
};

struct FogSettings {
  bool enabled = false;
  Vector3 color{0.0f};
  float start = 0.0f;
  float end = 1.0f;
  bool operator==(const FogSettings&) const = default;
};

struct PostSettings {
  float vignette = 0.0f;
  float chromaticAberration = 0.0f;
  // Below these an effect moves no pixel by as much as half a step of 255, so the pass is left
  // out: the vignette darkens by at most 1.6 x its intensity, and the colour fringes shift by at
  // most 1.5 % of the view's width x theirs (under 0.03 pixel at 3840 pixels across).
  static constexpr float kUnseenVignette = 0.001f;
  static constexpr float kUnseenChromaticAberration = 0.00005f;
  // Whether the effect pass changes the picture.
  [[nodiscard]] bool active() const { return vignette >= kUnseenVignette || chromaticAberration >= kUnseenChromaticAberration; }
  bool operator==(const PostSettings&) const = default;
};

// One thing a camera sees: a chunk of a static batch, or a moving renderer.
struct VisibleDraw {
  // Static: the batch and its chunk (StaticBatcher::batches()). Moving: `index` into
  // FramePlan::dynamics, `batch` unused.
  uint32_t batch = 0;
  uint32_t index = 0;
  // Bit i is set when the pass's point light i reaches the draw's box; a light that does not
  // adds nothing to any of its points, so the backend may leave it out.
  uint32_t lights = 0;
  // From the camera to the centre of the draw's box: the drawing order, nearest first.
  float distance = 0.0f;
  bool operator==(const VisibleDraw&) const = default;
};

struct CameraPass {
  const Camera* camera = nullptr;
  PixelRect viewport;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::mat4 viewProjection{1.0f};
  Vector3 position{0.0f};
  CameraClear clear = CameraClear::SolidColor;
  Color background{};
  LightSet lights;
  Frustum frustum;
  std::vector<VisibleDraw> statics;   // nearest first
  std::vector<VisibleDraw> dynamics;  // nearest first
  int culled = 0;                     // chunks and moving renderers left out, outside the view
  bool operator==(const CameraPass&) const = default;
};

struct DynamicDraw {
  const MeshRenderer* renderer = nullptr;
  MeshKind mesh = MeshKind::Box;
  Material material;
  glm::mat4 model{1.0f};
  glm::mat3 normalMatrix{1.0f};
  // A negative scale turns the triangles' winding around.
  bool mirrored = false;
  Bounds bounds;  // world space
  bool operator==(const DynamicDraw&) const = default;
};

struct FramePlan {
  int width = 0;
  int height = 0;
  std::vector<CameraPass> cameras;  // in drawing order
  std::vector<DynamicDraw> dynamics;
  FogSettings fog;
  PostSettings post;
  // The viewport the effects centre on: the main camera's, else the last camera's.
  PixelRect postViewport;
  // The same frame to draw: every draw, light and effect alike, value for value.
  bool operator==(const FramePlan&) const = default;
};

}  // namespace engine
