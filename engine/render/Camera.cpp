// Camera: matrices, viewport maths and the choice of the main camera.
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/ViewportRectCodec.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {

// OnDisable clears registered_, so a camera that was disabled first does nothing here. The engine
// or its render world may already be gone, hence both null checks.
Camera::~Camera() {
  // A camera destroyed without OnDisable (its engine going away) must not stay listed.
  if (registered_)
    if (Engine* e = Engine::TryInstance())
      if (auto* world = e->FindSystem<RenderWorld>()) world->Remove(*this);
}

// Searches the scene on each call and caches nothing. Tagged objects whose cameras are all
// disabled are passed over, and the second loop then takes any enabled camera.
Camera* Camera::main() {
  for (GameObject* o : GameObject::FindGameObjectsWithTag("MainCamera"))
    for (Camera* c : o->GetComponents<Camera>())
      if (c->enabled()) return c;
  for (Camera* c : GameObject::FindObjectsOfType<Camera>())
    if (c->enabled()) return c;
  return nullptr;
}

glm::mat4 Camera::ViewMatrix() const {
  // A point 5 units straight ahead has z = 5 after the inverse placement and z = -5 after the
  // flip, which is the side glm::perspective looks at.
  const Transform& t = transform();
  glm::mat4 placement = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // The flip of z turns the left-handed camera space (looking along +z) into GL's (along -z).
  return glm::scale(glm::mat4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * glm::inverse(placement);
}

void Camera::SafeClipValues(float& fov, float& nearPlane, float& farPlane) const {
  fov = fieldOfView;
  nearPlane = nearClipPlane;
  farPlane = farClipPlane;
  bool bad = false;
  if (!std::isfinite(fov) || fov < 0.01f || fov > 179.0f) {
    // A finite angle is clamped to the nearer limit, so 200 becomes 179; NaN and infinity have no
    // nearer limit and become 60.
    fov = std::isfinite(fov) ? std::fmin(std::fmax(fov, 0.01f), 179.0f) : 60.0f;
    bad = true;
  }
  if (!std::isfinite(nearPlane) || nearPlane <= 0.0f) {
    nearPlane = 0.01f;
    bad = true;
  }
  // Runs after the near plane is settled, because far is measured against the repaired value: near
  // -1 and far 0.005 become 0.01 and 1000.01.
  if (!std::isfinite(farPlane) || farPlane <= nearPlane) {
    farPlane = nearPlane + 1000.0f;
    bad = true;
  }
  if (bad && !warnedClip_) {
    warnedClip_ = true;
    Log::Warning("Camera '{}': fieldOfView {} / nearClipPlane {} / farClipPlane {} cannot make a view; using {} / {} / {}",
                 gameObject().path(), fieldOfView, nearClipPlane, farClipPlane, fov, nearPlane, farPlane);
  }
}

glm::mat4 Camera::ProjectionMatrix(float aspectRatio) const {
  float fov, n, f;
  SafeClipValues(fov, n, f);
  // The projection divides by the aspect ratio, so zero, negative and non-finite values fall back
  // to a square view.
  if (!std::isfinite(aspectRatio) || aspectRatio <= 0.0f) aspectRatio = 1.0f;
  return glm::perspective(glm::radians(fov), aspectRatio, n, f);
}

PixelRect Camera::PixelRectFor(int screenWidth, int screenHeight) const {
  ViewportRect r = rect;
  // Only the share of the shake that is drawn moves the picture.
  const float held = 1.0f - RenderSettings::drawnMotion();
  // rect already contains the whole shake, so the undrawn share is taken back out. With rect.x and
  // shakeOffset.x both 0.02 and drawnMotion() at 0.25, held is 0.75 and x becomes 0.005. A
  // non-finite shake is ignored.
  if (std::isfinite(shakeOffset.x) && std::isfinite(shakeOffset.y) && held > 0.0f) {
    r.x -= shakeOffset.x * held;
    r.y -= shakeOffset.y * held;
  }
  // Must come before the rounding: lround has no defined result for NaN or infinity.
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) return {};
  // Both edges are rounded, so neighbouring viewports share their border pixel exactly.
  auto edge = [](float f, int size) { return static_cast<int>(std::lround(static_cast<double>(f) * size)); };
  // On a window 101 pixels wide, the halves 0 to 0.5 and 0.5 to 1 meet at pixel 51 and get widths
  // 51 and 50.
  int x0 = edge(r.x, screenWidth), x1 = edge(r.x + r.width, screenWidth);
  int y0 = edge(r.y, screenHeight), y1 = edge(r.y + r.height, screenHeight);
  // An inverted or vanishing viewport keeps its corner but gets size zero, so callers never see a
  // negative width or height.
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

float Camera::AspectFor(int screenWidth, int screenHeight) const {
  PixelRect p = PixelRectFor(screenWidth, screenHeight);
  if (p.empty()) return screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 1.0f;
  return static_cast<float>(p.width) / static_cast<float>(p.height);
}

PixelRect Camera::pixelRect() const { return PixelRectFor(Screen::width, Screen::height); }
float Camera::aspect() const { return AspectFor(Screen::width, Screen::height); }

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  glm::vec4 clip = ProjectionMatrix(aspect()) * ViewMatrix() * glm::vec4(world, 1.0f);
  float distance = glm::dot(world - transform().position(), transform().forward());
  // clip.w is zero for points in the camera's own plane, which have no projection; they report the
  // viewport's centre. Behind the camera w is negative and x and y come out mirrored, so check the
  // sign of z before using them.
  if (std::fabs(clip.w) < 1e-12f) return {0.5f, 0.5f, distance};
  return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, distance};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  float fov, n, f;
  // Uses the same repaired angle as ProjectionMatrix, so the two conversions stay inverses. At 60
  // degrees and z = 10 the half height is about 5.77, so viewport y = 1 lies 5.77 above the view
  // axis.
  SafeClipValues(fov, n, f);
  float halfHeight = std::tan(glm::radians(fov) * 0.5f) * viewport.z;
  float halfWidth = halfHeight * aspect();
  Vector3 local((viewport.x * 2.0f - 1.0f) * halfWidth, (viewport.y * 2.0f - 1.0f) * halfHeight, viewport.z);
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 v = WorldToViewportPoint(world);
  PixelRect p = pixelRect();
  return {static_cast<float>(p.x) + v.x * static_cast<float>(p.width),
          static_cast<float>(p.y) + v.y * static_cast<float>(p.height), v.z};
}

CameraClear Camera::clearMode() const {
  if (clearFlags == "SolidColor" || clearFlags == "Skybox") return CameraClear::SolidColor;
  if (clearFlags == "Depth") return CameraClear::Depth;
  if (clearFlags == "Nothing") return CameraClear::Nothing;
  // Remembers the last value reported, so a repeated bad value stays quiet while a different one
  // is logged again.
  if (warnedClear_ != clearFlags) {
    warnedClear_ = clearFlags;
    Log::Warning("Camera '{}': unknown clearFlags '{}' (SolidColor, Depth or Nothing); clearing as SolidColor",
                 gameObject().path(), clearFlags);
  }
  return CameraClear::SolidColor;
}

void Camera::OnEnable() {
  Engine::Instance().GetSystem<RenderWorld>().Add(*this);
  registered_ = true;
}

void Camera::OnDisable() {
  if (auto* world = Engine::Instance().FindSystem<RenderWorld>()) world->Remove(*this);
  // Tells the destructor that there is nothing left to remove.
  registered_ = false;
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("rect", &Camera::rect)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("clearFlags", &Camera::clearFlags)
      .Private("shakeOffset", &Camera::shakeOffset);
}

}  // namespace engine
