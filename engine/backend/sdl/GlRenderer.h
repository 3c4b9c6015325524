// GlRenderer: the OpenGL 3.3 core (or OpenGL ES 3.0) renderer. Each frame: the cameras in
// depth order draw what their view holds (see FramePlan.h), nearest first so that hidden pixels
// fail the depth test before they are shaded (static batches with light per vertex, moving
// renderers with light per pixel where a point light reaches them), then the world-space
// canvases in view; the effect pass (vignette, chromatic aberration) runs when a volume asks for
// a visible amount of it; the screen-space canvases go on top.
//
// Where the picture goes: with no effect on, the frame is drawn straight into the window. The
// effect pass needs the scene as a texture, so then the cameras draw into an offscreen target
// and the pass writes the window. A window without a depth buffer (or drawToWindow off) takes
// the whole frame through the offscreen targets and a copy. A screenshot of a frame that went
// straight to the window draws that frame again, from what it was drawn with, offscreen.
#pragma once

#include "engine/backend/sdl/GlFrameTargets.h"
#include "engine/backend/sdl/GlMesh.h"
#include "engine/backend/sdl/GlProgram.h"
#include "engine/backend/sdl/GlTexture.h"
#include "engine/backend/sdl/GlUiPainter.h"
#include "engine/render/FramePlan.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatcher.h"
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

  // Frames without effects go straight into the window when it has a depth buffer; off, every
  // frame is drawn offscreen and copied to the window.
  bool drawToWindow = true;
  [[nodiscard]] bool windowHasDepth() const { return windowDepth_; }
  // Whether the last frame was drawn straight into the window.
  [[nodiscard]] bool lastFrameInWindow() const { return lastInWindow_; }
  // Whether it went through the effect pass.
  [[nodiscard]] bool lastFrameHadEffects() const { return lastEffects_; }
  // For tests: each frame, the window's picture is read back before it is shown (slowly), rows
  // from the top, opaque.
  bool readBackWindow = false;
  // When on, a frame just like the last one shown (the same plan, interface, static batches and
  // window size: an idle menu, a paused exam) is neither drawn nor shown again, and the window
  // keeps its picture; an uncovered window is drawn again. Off by default: tests and benchmarks
  // draw every frame.
  bool skipUnchangedFrames = false;
  // Whether the last Render left the window's picture as it was.
  [[nodiscard]] bool lastFrameSkipped() const { return lastSkipped_; }
  const RgbaImage& windowPicture() const { return windowPicture_; }
  // The mip levels of a texture look's picture (0 when it has none).
  [[nodiscard]] int TextureLevels(const std::string& look);

 private:
  // The lit shader in four builds: point lights per vertex or per pixel, with or without a texture.
  struct LitProgram {
    GlProgram program;
    bool textured = false;
    GLint model = -1, normalMatrix = -1, viewProjection = -1, uvScale = -1, color = -1, emissive = -1, ambient = -1,
          lightDirection = -1, lightColor = -1, pointCount = -1, pointPosition = -1, pointColor = -1, pointRange = -1,
          cameraPosition = -1, fogColor = -1, fog = -1;
    [[nodiscard]] Status Build(bool vertexLights, bool withTexture);
  };
  enum LitKind { kVertexTextured, kVertexPlain, kPixelTextured, kPixelPlain, kLitKinds };
  // What the lit programs were last given in a camera's pass, to set only what changes.
  struct LitState {
    bool camera = false;
    const Material* material = nullptr;
    uint32_t lights = ~0u;
    bool identityModel = false;
  };
  // Draws the whole frame (cameras, effects, screen-space interface) into the window or into
  // the offscreen targets; returns the framebuffer that holds it.
  GLuint DrawFrame(bool toWindow, const UiDrawList* ui);
  void DrawCamera(const CameraPass& pass, const UiDrawList* ui, int frameWidth, int frameHeight);
  // Sets the camera's matrix, lights and fog on a lit program.
  void SetCamera(LitProgram& p, const CameraPass& pass);
  // The pass's point lights picked by `mask` (bit i for light i), in their order.
  static void SetPointLights(LitProgram& p, const LightSet& lights, uint32_t mask);
  // One draw of a pass, lit, with its material and the lights that reach it.
  void DrawStatic(const CameraPass& pass, const VisibleDraw& d);
  void DrawDynamic(const CameraPass& pass, const VisibleDraw& d);
  // Makes `kind` the current lit program for the pass, camera set; returns it.
  LitProgram& UseLit(LitKind kind, const CameraPass& pass);
  void SetMaterial(LitProgram& p, LitState& state, const Material& m, Vector2 uvScale);
  void DrawWorldCanvases(const CameraPass& pass, const UiDrawList& ui);
  void DrawEffects(int width, int height);
  void DrawScreenCanvases(const UiDrawList& ui, int width, int height);
  void UploadBatches();
  // A copy of the interface's draw list that owns its texts, for drawing the frame again.
  void KeepInterface(const UiDrawList* ui);
  // The picture of a registered texture look, uploaded (from its painting ahead, or painted
  // now) the first time it is asked for (null for an unknown name).
  const GlTexture* Texture(const std::string& name);
  // The bound framebuffer's picture, rows from the top, opaque.
  static RgbaImage ReadPixels(GLuint framebuffer, int width, int height);

  SdlPlatform& platform_;
  SDL_Window* window_;
  std::array<LitProgram, kLitKinds> lit_;
  std::array<LitState, kLitKinds> litState_;
  LitKind currentLit_ = kLitKinds;
  GlProgram effects_;
  std::array<GlMesh, kMeshKindCount> meshes_;
  std::vector<GlMesh> batches_;
  uint64_t batchVersion_ = ~0ull;
  std::unordered_map<std::string, GlTexture> textures_;
  GlTexture white_;
  GlFrameTargets targets_;
  GlUiPainter ui_;
  GLuint emptyVao_ = 0;
  FramePlan plan_;
  const std::vector<StaticBatch>* frameBatches_ = nullptr;  // while a frame is drawn
  RenderStats stats_;
  bool windowDepth_ = false;
  // The last frame: where it is, and, when it went to the window, its interface.
  GLuint lastFramebuffer_ = 0;
  bool lastInWindow_ = false;
  bool lastEffects_ = false;
  bool haveFrame_ = false;
  // The last frame shown, for skipping its like (skipUnchangedFrames).
  bool lastSkipped_ = false;
  bool shownValid_ = false;
  FramePlan shownPlan_;
  uint64_t shownBatches_ = 0;
  bool redrawn_ = false;  // the last frame drawn again offscreen, for a screenshot
  UiDrawList keptUi_;
  bool keptUiValid_ = false;
  std::vector<std::string> keptTexts_;
  RgbaImage windowPicture_;
  bool ready_ = false;
};

}  // namespace engine
