// FramePlan: everything a backend needs to draw one frame, worked out without any graphics
// API: the cameras in drawing order with their matrices and lights, the draws, the effects.
#pragma once

#include "engine/core/MathUtil.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ViewportRect.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <array>
#include <vector>

namespace engine {

class MeshRenderer;

inline constexpr int kMaxPointLights = 8;

struct PointLightData {
  Vector3 position{0.0f};
  Vector3 color{0.0f};  // colour times intensity
  float range = 0.0f;
};

struct LightSet {
  Vector3 ambient{0.0f};
  bool hasDirectional = false;
  Vector3 directionToLight{0.0f, 1.0f, 0.0f};
  Vector3 directionalColor{0.0f};  // colour times intensity
  int pointCount = 0;
  std::array<PointLightData, kMaxPointLights> points{};
};

struct FogSettings {
  bool enabled = false;
  Vector3 color{0.0f};
  float start = 0.0f;
  float end = 1.0f;
};

struct PostSettings {
  float vignette = 0.0f;
  float chromaticAberration = 0.0f;
  bool active() const { return vignette > 0.0f || chromaticAberration > 0.0f; }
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
};

struct DynamicDraw {
  const MeshRenderer* renderer = nullptr;
  MeshKind mesh = MeshKind::Box;
  Material material;
  glm::mat4 model{1.0f};
  glm::mat3 normalMatrix{1.0f};
  // A negative scale turns the triangles' winding around.
  bool mirrored = false;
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
};

}  // namespace engine
