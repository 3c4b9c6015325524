// Camera: a view into the scene, drawn into its viewport rectangle of the window.
//
// Conventions (the whole renderer follows them): the world is left-handed, +x right, +y up,
// +z forward. A camera looks along its Transform's +z with its +y up. Its matrices follow GL:
// ViewMatrix() maps the world into a view space that looks down -z, ProjectionMatrix() maps
// that into clip space with depth in -1..1. `rect` is in fractions of the window with its
// origin at the bottom left; the window outside every camera's rectangle stays black.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"
#include "engine/render/ViewportRect.h"

#include <glm/mat4x4.hpp>

#include <string>

namespace engine {

enum class CameraClear { SolidColor, Depth, Nothing };

class Camera : public Behaviour {
 public:
  // Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  ViewportRect rect{};
  // The part of rect's position that is a shake (a camera shake writes both). It is drawn at
  // RenderSettings::motionScale of its size; rect keeps what was written.
  Vector2 shakeOffset{0.0f};
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  // Enabled cameras draw in increasing depth; a later one draws over an earlier one.
  float depth = 0.0f;
  // "SolidColor" (or "Skybox") clears colour and depth, "Depth" only depth, "Nothing" neither.
  std::string clearFlags = "SolidColor";

  ~Camera() override;

  // The first enabled camera tagged "MainCamera" in scene order, else the first enabled camera;
  // null when there is none.
  [[nodiscard]] static Camera* main();

  // The camera's placement without scale, and the matrices that follow from it.
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspect) const;
  // The viewport in pixels of a window of that size, as drawn (see shakeOffset); it may reach
  // past the window's edges.
  PixelRect PixelRectFor(int screenWidth, int screenHeight) const;
  // Width over height of the viewport (the window's when the viewport is empty).
  float AspectFor(int screenWidth, int screenHeight) const;
  // The same for engine::Screen's size.
  PixelRect pixelRect() const;
  float aspect() const;

  // x and y in 0..1 of the viewport (bottom left origin), z the distance in front of the camera.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  // Inverse of the above: a viewport point at distance z in front of the camera.
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  // Window pixels (bottom left origin, like pixelRect), z as above.
  Vector3 WorldToScreenPoint(const Vector3& world) const;

  // Parsed clearFlags; an unknown value logs once and clears as SolidColor.
  CameraClear clearMode() const;
  // fieldOfView, nearClipPlane and farClipPlane made safe to build a projection from; an
  // unusable value logs once per camera and is replaced.
  void SafeClipValues(float& fov, float& nearPlane, float& farPlane) const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Camera>& t);

 private:
  bool registered_ = false;
  mutable bool warnedClip_ = false;
  mutable std::string warnedClear_;
};

}  // namespace engine
