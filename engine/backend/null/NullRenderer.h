// NullRenderer: the renderer of headless runs. It draws nothing, but still lays out the user
// interface each frame so that layout and pointer hit-testing behave as with a window.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
 public:
  void Render() override;
  Result<RgbaImage> CaptureLastFrame() override;
  const RenderStats& stats() const override { return stats_; }

 private:
  RenderStats stats_;
};

}  // namespace engine
