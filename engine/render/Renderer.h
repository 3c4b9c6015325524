// Renderer: the frame's drawing step (step 9), provided by a backend. The backend installs
// its renderer under this key: Engine::Instance().InstallSystem<Renderer>(...); the game finds
// it with FindSystem<Renderer>(). Without one, nothing is drawn.
#pragma once

#include "engine/core/Status.h"
#include "engine/core/System.h"
#include "engine/render/RgbaImage.h"

#include <string>

namespace engine {

// What the last frame cost, for tests and benchmarks.
struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;  // every draw call of the frame, effects and interface included
  int staticBatches = 0;
  int dynamicDraws = 0;
  int canvases = 0;
  int culled = 0;           // static chunks, moving renderers and world-space canvases left out, outside a camera's view
  int textsRasterised = 0;  // texts rendered anew this frame (the rest came from the cache)
};

class Renderer : public System {
 public:
  // After every other system's Render.
  int order() const override { return 1000; }
  // The last frame drawn, rows from the top, or why there is none.
  [[nodiscard]] virtual Result<RgbaImage> CaptureLastFrame() = 0;
  virtual const RenderStats& stats() const = 0;
};

}  // namespace engine
