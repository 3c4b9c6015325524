// GlRenderer: the OpenGL 3.3 core (or OpenGL ES 3.0) renderer. Each frame: the cameras in
// depth order draw their meshes into an offscreen target, first for depth alone and then lit
// (static batches with light per vertex, moving renderers with light per pixel), then the
// world-space canvases; the effect pass (vignette, chromatic aberration) runs when a volume
// asks for it; the screen-space canvases go on top; the result is copied to the window and
// kept for screenshots.
#pragma once

#include "engine/backend/sdl/GlFrameTargets.h"
#include "engine/backend/sdl/GlMesh.h"
#include "engine/backend/sdl/GlProgram.h"
#include "engine/backend/sdl/GlTexture.h"
#include "engine/backend/sdl/GlUiPainter.h"
#include "engine/render/FramePlan.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDrawList.h"

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;

namespace engine {

class SdlPlatform;

class GlRenderer : public Renderer {
 public:
  // Made by the platform, for its window; the window's GL context must be current while the
  // renderer lives, and the platform outlives it (it removes the renderer when it closes).
  explicit GlRenderer(SdlPlatform& platform);
  ~GlRenderer() override;

  // Builds the shaders, meshes and textures; false with a reason.
  [[nodiscard]] Status Init(const std::string& fontPath);

  void Render() override;
  Result<RgbaImage> CaptureLastFrame() override;
  const RenderStats& stats() const override { return stats_; }

  // Where the interface comes from each frame; when empty, the UI system's draw list (if the
  // engine has a UI system).
  std::function<const UiDrawList*(int width, int height)> interfaceSource;

 private:
  // The lit shader in two builds: point lights per vertex (static batches) or per pixel.
  struct LitProgram {
    GlProgram program;
    GLint model, normalMatrix, viewProjection, uvScale, color, emissive, ambient, lightDirection, lightColor, pointCount,
        pointPosition, pointColor, pointRange, cameraPosition, fogColor, fog;
    [[nodiscard]] Status Build(bool vertexLights);
  };
  void DrawCamera(const CameraPass& pass, const UiDrawList* ui);
  // Sets the camera's matrix, lights and fog on a lit program.
  void SetCamera(LitProgram& p, const CameraPass& pass);
  // Draws the batches and the moving renderers; with a program, each with its material.
  void DrawBatches(LitProgram* lit);
  void DrawDynamics(LitProgram* lit);
  void SetMaterial(LitProgram& p, const Material& m, Vector2 uvScale);
  void UploadBatches();
  // The picture of a registered texture look, painted and uploaded the first time it is asked
  // for (null for an unknown name).
  const GlTexture* Texture(const std::string& name);

  SdlPlatform& platform_;
  SDL_Window* window_;
  LitProgram vertexLit_, pixelLit_;
  GlProgram depth_, effects_;
  GLint depthModel_ = -1, depthViewProjection_ = -1;
  std::array<GlMesh, kMeshKindCount> meshes_;
  std::vector<GlMesh> batches_;
  uint64_t batchVersion_ = ~0ull;
  std::unordered_map<std::string, GlTexture> textures_;
  GlTexture white_;
  GlFrameTargets targets_;
  GlUiPainter ui_;
  GLuint emptyVao_ = 0;
  FramePlan plan_;
  RenderStats stats_;
  GLuint lastFramebuffer_ = 0;
  bool haveFrame_ = false;
  bool ready_ = false;
};

}  // namespace engine
