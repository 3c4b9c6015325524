// RenderWorld: the registry of drawable components and the planning of a frame.
#include "engine/render/RenderWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Volume.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Keeps the lists of cameras, mesh renderers, lights and volumes and turns them into a FramePlan.
// BuildFrame hands the enabled static renderers to the batcher and writes the others as dynamic
// draws; then, for each enabled camera with a viewport in the window, it works out the matrices,
// picks the lights and has ListVisible fill the draw lists. Batches and dynamics must be complete
// before that camera loop, because ListVisible stores indices into both. The lists hold plain
// pointers, so a component must be removed before it is destroyed.
template <typename T>
void AddOnce(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <typename T>
void RemoveItem(std::vector<T*>& list, T& item) {
  // Does nothing when the item is not in the list, so a Remove without an Add changes nothing.
  std::erase(list, &item);
}

Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// NaN and infinity count as 0, which turns the effect off; drawnMotion goes the other way and
// turns a bad value into 1.
float SafeIntensity(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void RenderWorld::Add(Camera& c) { AddOnce(cameras_, c); }
void RenderWorld::Remove(Camera& c) { RemoveItem(cameras_, c); }
void RenderWorld::Add(MeshRenderer& r) { AddOnce(renderers_, r); }
// The batcher keeps copies, never pointers it reads again, so it needs no word of a removal:
// the next frame sees the list change.
void RenderWorld::Remove(MeshRenderer& r) { RemoveItem(renderers_, r); }
void RenderWorld::Add(Light& l) { AddOnce(lights_, l); }
void RenderWorld::Remove(Light& l) { RemoveItem(lights_, l); }
void RenderWorld::Add(Volume& v) { AddOnce(volumes_, v); }
void RenderWorld::Remove(Volume& v) { RemoveItem(volumes_, v); }

// Works on a copy, so sorting by depth leaves cameras_ in the order the cameras were enabled.
std::vector<Camera*> RenderWorld::CamerasInDrawOrder() const {
  std::vector<Camera*> out;
  for (Camera* c : cameras_)
    if (c->enabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

LightSet RenderWorld::SelectLights(const Vector3& viewer) const {
  LightSet set;
  set.ambient = Rgb(RenderSettings::ambientLight);
  struct Candidate {
    float score;
    PointLightData data;
  };
  std::vector<Candidate> points;
  for (const Light* l : lights_) {
    if (!l->enabled()) continue;
    // A negative or non-finite intensity becomes 0, so a light can't subtract from the picture.
    float intensity = std::isfinite(l->intensity) ? std::max(l->intensity, 0.0f) : 0.0f;
    if (l->lightType() == LightType::Directional) {
      // The first enabled directional light takes the slot even at intensity 0; later ones are
      // passed over.
      if (set.hasDirectional) continue;
      set.hasDirectional = true;
      // forward is the way the light shines, so it is negated to point from a surface back to the
      // light.
      set.directionToLight = -glm::normalize(l->transform().forward());
      set.directionalColor = Rgb(l->color) * intensity;
    } else {
      float range = l->range;
      if (!std::isfinite(range) || range <= 0.0f || intensity <= 0.0f) continue;
      Vector3 p = l->transform().position();
      // The score is the distance from the viewer to the edge of the light's range, negative
      // inside it. A light 10 m away with range 8 scores 2 and goes ahead of one 5 m away with
      // range 1, which scores 4.
      points.push_back({glm::length(p - viewer) - range, {p, Rgb(l->color) * intensity, range}});
    }
  }
  std::stable_sort(points.begin(), points.end(), [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  set.pointCount = static_cast<int>(std::min<size_t>(points.size(), kMaxPointLights));
  for (int i = 0; i < set.pointCount; ++i) set.points[i] = points[i].data;
  return set;
}

PostSettings RenderWorld::CurrentPost() const {
  PostSettings post;
  for (const Volume* v : volumes_) {
    if (!v->enabled()) continue;
    // Volumes don't add up, the strongest wins: 0.3 and 0.5 give 0.5.
    if (v->hasVignette) post.vignette = std::max(post.vignette, SafeIntensity(v->vignetteIntensity));
    if (v->hasChromaticAberration)
      post.chromaticAberration = std::max(post.chromaticAberration, SafeIntensity(v->chromaticAberrationIntensity));
  }
  // The fringes move with the picture; the vignette is a warning and stays as strong as asked.
  post.chromaticAberration *= RenderSettings::drawnMotion();
  return post;
}

// Tests each static chunk and each dynamic draw against the pass's frustum and sorts the survivors
// near to far. It needs viewProjection, position and lights already set in the pass.
void RenderWorld::ListVisible(CameraPass& pass, const FramePlan& plan) const {
  pass.frustum = culling ? Frustum::FromViewProjection(pass.viewProjection) : Frustum{};
  const LightSet& lights = pass.lights;
  auto visible = [&](const Bounds& box, uint32_t batch, uint32_t index, std::vector<VisibleDraw>& into) {
    if (!pass.frustum.Intersects(box)) {
      ++pass.culled;
      return;
    }
    VisibleDraw d{batch, index, 0, glm::length(box.centre() - pass.position)};
    // NaN would break the ordering the sort relies on, so a distance that isn't finite is placed
    // farthest away.
    if (!std::isfinite(d.distance)) d.distance = std::numeric_limits<float>::max();
    // Bit i stands for lights.points[i] of this same pass: a box reached by points 0 and 2 gets
    // mask 5. The mask means nothing with another camera's light set.
    for (int i = 0; i < lights.pointCount; ++i)
      if (box.ReachedBy(lights.points[i].position, lights.points[i].range)) d.lights |= 1u << i;
    into.push_back(d);
  };
  const auto& batches = batcher_.batches();
  for (size_t b = 0; b < batches.size(); ++b)
    for (size_t c = 0; c < batches[b].chunks.size(); ++c)
      visible(batches[b].chunks[c].bounds, static_cast<uint32_t>(b), static_cast<uint32_t>(c), pass.statics);
  // For dynamics the batch number is just 0; index alone finds the entry in plan.dynamics.
  for (size_t i = 0; i < plan.dynamics.size(); ++i) visible(plan.dynamics[i].bounds, 0, static_cast<uint32_t>(i), pass.dynamics);
  auto nearer = [](const VisibleDraw& a, const VisibleDraw& b) { return a.distance < b.distance; };
  std::stable_sort(pass.statics.begin(), pass.statics.end(), nearer);
  std::stable_sort(pass.dynamics.begin(), pass.dynamics.end(), nearer);
}

void RenderWorld::BuildFrame(int width, int height, FramePlan& out) {
  out.width = width;
  out.height = height;
  // The caller may pass the same plan again, so last frame's entries have to go first.
  out.cameras.clear();
  out.dynamics.clear();

  staticScratch_.clear();
  for (const MeshRenderer* r : renderers_) {
    if (!r->enabled()) continue;
    if (r->isStatic) {
      staticScratch_.push_back(r);
      continue;
    }
    DynamicDraw d;
    d.renderer = r;
    d.mesh = r->ResolvedMesh();
    d.material = Material::Of(*r);
    d.model = r->transform().localToWorldMatrix();
    glm::mat3 linear(d.model);
    // The inverse transpose keeps normals at right angles to their surface under uneven scale: a
    // scale of (2, 1, 1) stretches x positions by 2 but multiplies a normal's x by 0.5.
    d.normalMatrix = glm::transpose(glm::inverse(linear));
    // The determinant is negative when an odd number of axes is flipped, as with scale (-1, 1, 1);
    // that reverses the winding of the triangles.
    d.mirrored = glm::determinant(linear) < 0.0f;
    d.bounds = BuiltinMeshes::LocalBounds(d.mesh).Transformed(d.model);
    out.dynamics.push_back(std::move(d));
  }
  // Runs with an empty list too, so the batches disappear when the last static renderer leaves.
  batcher_.Update(staticScratch_);

  const Camera* mainCamera = Camera::main();
  bool mainDrawn = false;
  for (Camera* c : CamerasInDrawOrder()) {
    CameraPass pass;
    pass.camera = c;
    pass.viewport = c->PixelRectFor(width, height);
    // A viewport wholly off the window draws nothing.
    if (pass.viewport.empty() || pass.viewport.x >= width || pass.viewport.y >= height ||
        pass.viewport.x + pass.viewport.width <= 0 || pass.viewport.y + pass.viewport.height <= 0)
      continue;
    pass.view = c->ViewMatrix();
    // The empty viewport was skipped above, so the height is at least 1 here and the division
    // holds.
    pass.projection = c->ProjectionMatrix(static_cast<float>(pass.viewport.width) / static_cast<float>(pass.viewport.height));
    pass.viewProjection = pass.projection * pass.view;
    pass.position = c->transform().position();
    pass.clear = c->clearMode();
    pass.background = c->backgroundColor;
    pass.lights = SelectLights(pass.position);
    ListVisible(pass, out);
    if (c == mainCamera) {
      out.postViewport = pass.viewport;
      mainDrawn = true;
    }
    out.cameras.push_back(std::move(pass));
  }
  // When the main camera draws nothing, the effects cover the viewport of the last camera drawn,
  // or the whole window if there was none.
  if (!mainDrawn) out.postViewport = out.cameras.empty() ? PixelRect{0, 0, width, height} : out.cameras.back().viewport;

  out.fog.enabled = RenderSettings::fog;
  out.fog.color = Rgb(RenderSettings::fogColor);
  out.fog.start = RenderSettings::fogStartDistance;
  // Keeps the end beyond the start, so the linear fog has a span to divide by: start 12 with end 5
  // gives an end of 12.01.
  out.fog.end = std::max(RenderSettings::fogEndDistance, RenderSettings::fogStartDistance + 0.01f);
  out.post = CurrentPost();
}

}  // namespace engine
