// RenderWorld: the render module's run-time service. Cameras, mesh renderers, lights and
// volumes join it while they are enabled on an active object; it plans each frame (camera
// order, matrices, light choice, static batches, effects) for whichever backend draws it.
#pragma once

#include "engine/core/System.h"
#include "engine/render/FramePlan.h"
#include "engine/render/StaticBatcher.h"

#include <vector>

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class Volume;

class RenderWorld : public System {
 public:
  void Add(Camera& c);
  void Remove(Camera& c);
  void Add(MeshRenderer& r);
  void Remove(MeshRenderer& r);
  void Add(Light& l);
  void Remove(Light& l);
  void Add(Volume& v);
  void Remove(Volume& v);

  // In the order they were enabled.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<Volume*>& volumes() const { return volumes_; }

  // Enabled cameras by increasing depth, equal depths in the order they were enabled.
  std::vector<Camera*> CamerasInDrawOrder() const;
  // The ambient light, the first enabled directional light and the (up to eight) point lights
  // nearest to `viewer`, measured to the edge of their range.
  LightSet SelectLights(const Vector3& viewer) const;
  // The strongest vignette and chromatic aberration of the enabled volumes, clamped to 0..1.
  PostSettings CurrentPost() const;

  // Plans a frame for a window of that size; brings the static batches up to date.
  void BuildFrame(int width, int height, FramePlan& out);
  const StaticBatcher& batcher() const { return batcher_; }

  // Each camera draws only what reaches its view; off, every camera lists everything (to compare
  // pictures with and without it).
  bool culling = true;

 private:
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<Volume*> volumes_;
  StaticBatcher batcher_;
  // Fills the pass's lists of what it sees from the batches and the frame's moving renderers.
  void ListVisible(CameraPass& pass, const FramePlan& plan) const;

  std::vector<const MeshRenderer*> staticScratch_;
};

}  // namespace engine
