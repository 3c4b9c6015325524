// GlRenderer: the passes of a frame, where each one draws, and the state each one needs.
#include "engine/backend/sdl/GlRenderer.h"

#include "engine/backend/sdl/GlShaders.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// Whether a camera's own clear paints every pixel of the frame (then the frame needs no clear
// of its own first).
bool ClearsWholeFrame(const CameraPass& pass, int width, int height) {
  const PixelRect& v = pass.viewport;
  return pass.clear == CameraClear::SolidColor && v.x <= 0 && v.y <= 0 && v.x + v.width >= width && v.y + v.height >= height;
}

// The box around a world-space canvas's items, in world space.
Bounds CanvasBounds(const UiCanvasDraw& canvas) {
  Bounds local;
  for (const UiDrawItem& item : canvas.items) {
    local.Add(Vector3(item.rect.x, item.rect.y, 0.0f));
    local.Add(Vector3(item.rect.x + item.rect.w, item.rect.y + item.rect.h, 0.0f));
  }
  return local.Transformed(canvas.canvasToWorld);
}

}  // namespace

GlRenderer::GlRenderer(SdlPlatform& platform) : platform_(platform), window_(platform.window()) {}

GlRenderer::~GlRenderer() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

Status GlRenderer::Init(const std::string& fontPath) {
  for (int k = 0; k < kLitKinds; ++k) {
    const bool vertexLights = k == kVertexTextured || k == kVertexPlain;
    const bool textured = k == kVertexTextured || k == kPixelTextured;
    if (Status s = lit_[k].Build(vertexLights, textured); !s) return s;
  }
  if (Status s = effects_.Build("effects", GlShaders::kEffectsVertex, GlShaders::kEffectsFragment, {}); !s) return s;
  effects_.Use();
  effects_.Set("uScene", 0);

  for (int i = 0; i < kMeshKindCount; ++i) meshes_[i].Upload(BuiltinMeshes::Get(static_cast<MeshKind>(i)));
  RgbaImage white;
  white.width = white.height = 1;
  white.rgba = {255, 255, 255, 255};
  white_.Upload(white, GlTexture::Use::Interface);
  // The looks registered so far are being painted on workers (the platform asked for them
  // before it made the window; this asks for any it did not know); each is uploaded when first
  // drawn, and one registered later is painted then.
  ProceduralTextures::PaintAhead();
  glGenVertexArrays(1, &emptyVao_);

  if (Status s = ui_.Init(
          fontPath, [this](const std::string& name) { return Texture(name); }, &white_);
      !s)
    return s;
  GLenum glError = glGetError();
  if (glError != GL_NO_ERROR) return Status::Fail("GL error " + std::to_string(glError) + " while setting up the renderer");

  // Frames go straight to the window only if it can hold their depth.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint depthType = GL_NONE, depthBits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
  if (depthType != GL_NONE)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  // A driver that cannot say is taken at its word of having none.
  while (glGetError() != GL_NO_ERROR) {
    depthBits = 0;
  }
  windowDepth_ = depthBits >= 16;
  if (!windowDepth_) Log::Info("renderer: the window has no depth buffer; frames are drawn offscreen and copied");
  ready_ = true;
  return Status::Ok();
}

const GlTexture* GlRenderer::Texture(const std::string& name) {
  auto it = textures_.find(name);
  if (it == textures_.end()) {
    if (!ProceduralTextures::Exists(name)) return nullptr;
    // A painter that fails (and logs) is asked once; its name stays without a picture.
    it = textures_.try_emplace(name).first;
    const std::vector<RgbaImage> levels = ProceduralTextures::TakeWithMipmaps(name);
    if (!levels.empty()) it->second.UploadMaterial(levels);
  }
  return it->second.id() ? &it->second : nullptr;
}

int GlRenderer::TextureLevels(const std::string& look) {
  const GlTexture* t = Texture(look);
  return t ? t->Levels() : 0;
}

void GlRenderer::UploadBatches() {
  const StaticBatcher& batcher = Engine::Instance().GetSystem<RenderWorld>().batcher();
  if (batcher.version() == batchVersion_) return;
  batchVersion_ = batcher.version();
  batches_.resize(batcher.batches().size());
  for (size_t i = 0; i < batches_.size(); ++i) batches_[i].Upload(batcher.batches()[i].mesh);
}

Status GlRenderer::LitProgram::Build(bool vertexLights, bool withTexture) {
  std::vector<const char*> defines;
  if (vertexLights) defines.push_back("VERTEX_LIGHTS");
  if (withTexture) defines.push_back("TEXTURED");
  textured = withTexture;
  const std::string name =
      std::string("lit (") + (vertexLights ? "vertex" : "pixel") + " lights" + (withTexture ? ", textured" : "") + ")";
  if (Status s = program.Build(name.c_str(), GlShaders::kLitVertex.c_str(), GlShaders::kLitFragment.c_str(),
                               {"aPosition", "aNormal", "aUv"}, defines);
      !s)
    return s;
  GlProgram& p = program;
  model = p.Location("uModel");
  normalMatrix = p.Location("uNormalMatrix");
  viewProjection = p.Location("uViewProjection");
  uvScale = p.Location("uUvScale");
  color = p.Location("uColor");
  emissive = p.Location("uEmissive");
  ambient = p.Location("uAmbient");
  lightDirection = p.Location("uLightDirection");
  lightColor = p.Location("uLightColor");
  pointCount = p.Location("uPointCount");
  pointPosition = p.Location("uPointPosition[0]");
  pointColor = p.Location("uPointColor[0]");
  pointRange = p.Location("uPointRange[0]");
  cameraPosition = p.Location("uCameraPosition");
  fogColor = p.Location("uFogColor");
  fog = p.Location("uFog");
  p.Use();
  if (withTexture) p.Set("uTexture", 0);
  return Status::Ok();
}

void GlRenderer::SetMaterial(LitProgram& p, LitState& state, const Material& m, Vector2 uvScale) {
  state.material = &m;
  glUniform4f(p.color, m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform3f(p.emissive, m.emissive.r, m.emissive.g, m.emissive.b);
  glUniform2f(p.uvScale, uvScale.x, uvScale.y);
  if (p.textured) {
    const GlTexture* t = m.texture.empty() ? nullptr : Texture(m.texture);
    (t ? *t : white_).Bind(0);
  }
}

void GlRenderer::SetCamera(LitProgram& p, const CameraPass& pass) {
  glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &pass.viewProjection[0][0]);
  const LightSet& l = pass.lights;
  glUniform3f(p.ambient, l.ambient.x, l.ambient.y, l.ambient.z);
  glUniform3f(p.lightDirection, l.directionToLight.x, l.directionToLight.y, l.directionToLight.z);
  Vector3 dirColor = l.hasDirectional ? l.directionalColor : Vector3(0.0f);
  glUniform3f(p.lightColor, dirColor.x, dirColor.y, dirColor.z);
  glUniform3f(p.cameraPosition, pass.position.x, pass.position.y, pass.position.z);
  glUniform3f(p.fogColor, plan_.fog.color.x, plan_.fog.color.y, plan_.fog.color.z);
  glUniform3f(p.fog, plan_.fog.start, plan_.fog.end, plan_.fog.enabled ? 1.0f : 0.0f);
}

void GlRenderer::SetPointLights(LitProgram& p, const LightSet& lights, uint32_t mask) {
  // In the pass's order, so that the sums come out as with all of them.
  float pos[kMaxPointLights * 3], col[kMaxPointLights * 3], range[kMaxPointLights];
  int n = 0;
  for (int i = 0; i < lights.pointCount; ++i) {
    if (!(mask & (1u << i))) continue;
    std::memcpy(&pos[n * 3], &lights.points[i].position[0], sizeof(float) * 3);
    std::memcpy(&col[n * 3], &lights.points[i].color[0], sizeof(float) * 3);
    range[n] = lights.points[i].range;
    ++n;
  }
  glUniform1i(p.pointCount, n);
  if (n > 0) {
    glUniform3fv(p.pointPosition, n, pos);
    glUniform3fv(p.pointColor, n, col);
    glUniform1fv(p.pointRange, n, range);
  }
}

GlRenderer::LitProgram& GlRenderer::UseLit(LitKind kind, const CameraPass& pass) {
  LitProgram& p = lit_[kind];
  if (currentLit_ != kind) {
    p.program.Use();
    currentLit_ = kind;
  }
  if (!litState_[kind].camera) {
    SetCamera(p, pass);
    litState_[kind].camera = true;
  }
  return p;
}

void GlRenderer::DrawStatic(const CameraPass& pass, const VisibleDraw& d) {
  if (!frameBatches_) return;
  const std::vector<StaticBatch>& batches = *frameBatches_;
  if (d.batch >= batches.size() || d.batch >= batches_.size() || d.index >= batches[d.batch].chunks.size()) return;
  const StaticBatch& batch = batches[d.batch];
  const bool textured = !batch.material.texture.empty() && Texture(batch.material.texture);
  const LitKind kind = textured ? kVertexTextured : kVertexPlain;
  LitProgram& p = UseLit(kind, pass);
  LitState& state = litState_[kind];
  if (!state.identityModel) {
    // Static batches are already in world space.
    const glm::mat4 identity(1.0f);
    const glm::mat3 identity3(1.0f);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &identity[0][0]);
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &identity3[0][0]);
    state.identityModel = true;
  }
  if (state.material != &batch.material) SetMaterial(p, state, batch.material, Vector2(1.0f));
  if (state.lights != d.lights) {
    SetPointLights(p, pass.lights, d.lights);
    state.lights = d.lights;
  }
  const StaticChunk& c = batch.chunks[d.index];
  batches_[d.batch].DrawRange(c.firstIndex, c.indexCount, c.firstVertex, c.firstVertex + c.vertexCount - 1);
  ++stats_.drawCalls;
}

void GlRenderer::DrawDynamic(const CameraPass& pass, const VisibleDraw& v) {
  if (v.index >= plan_.dynamics.size()) return;
  const DynamicDraw& d = plan_.dynamics[v.index];
  // Flat faces that no point light reaches and no fog touches take the same light at every
  // point: worked out per vertex, they look just as they do per pixel.
  const bool textured = !d.material.texture.empty() && Texture(d.material.texture);
  const float farthest = v.distance + 0.5f * glm::length(d.bounds.max - d.bounds.min);
  const bool flatLight =
      v.lights == 0 && BuiltinMeshes::HasQuadFaces(d.mesh) && (!plan_.fog.enabled || farthest < plan_.fog.start);
  const LitKind kind = flatLight ? (textured ? kVertexTextured : kVertexPlain) : (textured ? kPixelTextured : kPixelPlain);
  LitProgram& p = UseLit(kind, pass);
  LitState& state = litState_[kind];
  glUniformMatrix4fv(p.model, 1, GL_FALSE, &d.model[0][0]);
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &d.normalMatrix[0][0]);
  state.identityModel = false;
  if (state.material != &d.material) SetMaterial(p, state, d.material, d.material.textureScale);
  if (state.lights != v.lights) {
    SetPointLights(p, pass.lights, v.lights);
    state.lights = v.lights;
  }
  // A negative scale turns the winding around.
  glFrontFace(d.mirrored ? GL_CCW : GL_CW);
  meshes_[static_cast<int>(d.mesh)].Draw();
  glFrontFace(GL_CW);
  ++stats_.drawCalls;
}

void GlRenderer::DrawCamera(const CameraPass& pass, const UiDrawList* ui, int frameWidth, int frameHeight) {
  const PixelRect& vp = pass.viewport;
  glViewport(vp.x, vp.y, vp.width, vp.height);
  // The scissor keeps the clear inside the viewport's part of the frame.
  int sx = std::max(vp.x, 0), sy = std::max(vp.y, 0);
  int sw = std::min(vp.x + vp.width, frameWidth) - sx, sh = std::min(vp.y + vp.height, frameHeight) - sy;
  glEnable(GL_SCISSOR_TEST);
  glScissor(sx, sy, std::max(sw, 0), std::max(sh, 0));
  glDepthMask(GL_TRUE);
  if (pass.clear == CameraClear::SolidColor) {
    glClearColor(pass.background.r, pass.background.g, pass.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (pass.clear == CameraClear::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  stats_.culled += pass.culled;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The meshes wind clockwise seen from the front (see BuiltinMeshes.h).
  glFrontFace(GL_CW);

  // Nearest first, static and moving together: what is hidden then fails the depth test before
  // it is shaded, which matters most on software GL, where shading is the bulk of the frame.
  litState_ = {};
  currentLit_ = kLitKinds;
  auto s = pass.statics.begin(), d = pass.dynamics.begin();
  while (s != pass.statics.end() || d != pass.dynamics.end()) {
    if (d == pass.dynamics.end() || (s != pass.statics.end() && s->distance <= d->distance))
      DrawStatic(pass, *s++);
    else
      DrawDynamic(pass, *d++);
  }
  currentLit_ = kLitKinds;

  if (ui) DrawWorldCanvases(pass, *ui);
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::DrawWorldCanvases(const CameraPass& pass, const UiDrawList& ui) {
  // Depth-tested against the scene, blended, drawn in their order; those out of view are left out.
  bool started = false;
  for (const UiCanvasDraw& c : ui.canvases) {
    if (c.mode != UiRenderMode::WorldSpace || c.items.empty()) continue;
    if (!pass.frustum.Intersects(CanvasBounds(c))) {
      ++stats_.culled;
      continue;
    }
    if (!started) {
      started = true;
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glDepthFunc(GL_LEQUAL);
      // A canvas laid on a surface (the sheet on the desk) wins the tie with it.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -4.0f);
    }
    stats_.drawCalls += ui_.Draw(c, pass.viewProjection * c.canvasToWorld, stats_.textsRasterised);
    ++stats_.canvases;
  }
  if (started) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
  }
}

void GlRenderer::DrawEffects(int width, int height) {
  effects_.Use();
  effects_.Set("uFrameSize", glm::vec2(width, height));
  const PixelRect& v = plan_.postViewport;
  effects_.Set("uViewport", glm::vec4(v.x, v.y, std::max(v.width, 1), std::max(v.height, 1)));
  effects_.Set("uVignette", plan_.post.vignette);
  effects_.Set("uChromatic", plan_.post.chromaticAberration);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, targets_.sceneColor());
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  ++stats_.drawCalls;
}

void GlRenderer::DrawScreenCanvases(const UiDrawList& ui, int width, int height) {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const glm::mat4 screen = GlUiPainter::ScreenMatrix(width, height);
  for (const UiCanvasDraw& c : ui.canvases) {
    if (c.mode != UiRenderMode::ScreenSpaceOverlay) continue;
    stats_.drawCalls += ui_.Draw(c, screen, stats_.textsRasterised);
    ++stats_.canvases;
  }
  glDisable(GL_BLEND);
}

GLuint GlRenderer::DrawFrame(bool toWindow, const UiDrawList* ui) {
  const int w = plan_.width, h = plan_.height;
  // The batches the plan was made with (the batcher changes them only when it plans a frame).
  auto* world = Engine::Instance().FindSystem<RenderWorld>();
  frameBatches_ = world ? &world->batcher().batches() : nullptr;
  const bool effects = plan_.post.active() && !plan_.cameras.empty();
  const GLuint sceneTarget = toWindow && !effects ? 0 : targets_.sceneFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // Black outside every camera's viewport, unless the first camera paints it all anyway.
  if (plan_.cameras.empty() || !ClearsWholeFrame(plan_.cameras.front(), w, h)) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const CameraPass& pass : plan_.cameras) DrawCamera(pass, ui, w, h);

  GLuint finished = sceneTarget;
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  if (effects) {
    finished = toWindow ? 0 : targets_.effectsFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, finished);
    DrawEffects(w, h);
  }
  if (ui) DrawScreenCanvases(*ui, w, h);
  return finished;
}

void GlRenderer::KeepInterface(const UiDrawList* ui) {
  keptUiValid_ = ui != nullptr;
  if (!ui) return;
  keptUi_ = *ui;
  // The texts' characters belong to their components, which may change before the frame is
  // drawn again: the copy keeps its own.
  size_t texts = 0;
  for (const UiCanvasDraw& c : keptUi_.canvases)
    texts += static_cast<size_t>(
        std::count_if(c.items.begin(), c.items.end(), [](const UiDrawItem& i) { return i.kind == UiDrawKind::Text; }));
  keptTexts_.resize(texts);
  size_t k = 0;
  for (UiCanvasDraw& c : keptUi_.canvases)
    for (UiDrawItem& item : c.items) {
      if (item.kind != UiDrawKind::Text) continue;
      keptTexts_[k].assign(item.utf8);
      item.utf8 = keptTexts_[k];
      ++k;
    }
}

void GlRenderer::Render() {
  if (!ready_) return;
  // The frame is as large as the window is now, which a resize may have changed since the
  // events were pumped; the platform brings Screen up to date.
  if (!platform_.UpdateScreenSize()) return;  // minimised
  const int w = Screen::width, h = Screen::height;
  RenderWorld& world = Engine::Instance().GetSystem<RenderWorld>();
  world.BuildFrame(w, h, plan_);
  const UiDrawList* ui = nullptr;
  if (interfaceSource) {
    ui = interfaceSource(w, h);
  } else if (auto* uiSystem = Engine::Instance().FindSystem<UiSystem>()) {
    ui = &uiSystem->BuildDrawList(w, h);
  }
  const bool exposed = platform_.TakeExposed();
  if (skipUnchangedFrames && shownValid_ && !exposed && world.batcher().version() == shownBatches_ && plan_ == shownPlan_ &&
      (ui ? keptUiValid_ && *ui == keptUi_ : !keptUiValid_)) {
    // The window shows this very picture already; the stats stay those of the frame drawn.
    lastSkipped_ = true;
    return;
  }
  lastSkipped_ = false;
  stats_ = RenderStats{};
  UploadBatches();
  stats_.cameras = static_cast<int>(plan_.cameras.size());
  stats_.staticBatches = static_cast<int>(batches_.size());
  stats_.dynamicDraws = static_cast<int>(plan_.dynamics.size());

  const bool effects = plan_.post.active() && !plan_.cameras.empty();
  const bool direct = drawToWindow && windowDepth_;
  if ((effects || !direct) && !targets_.Resize(w, h)) {
    Log::Error("renderer: cannot make the {}x{} offscreen targets", w, h);
    return;
  }
  const GLuint finished = DrawFrame(direct, ui);
  ui_.EndFrame();
  if (!direct) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, finished);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ++stats_.drawCalls;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  lastFramebuffer_ = finished;
  lastInWindow_ = direct;
  lastEffects_ = effects;
  haveFrame_ = true;
  redrawn_ = false;
  // Kept for a screenshot of a frame drawn in the window, and to know the next frame's like.
  if (direct || skipUnchangedFrames) KeepInterface(ui);
  if (skipUnchangedFrames) {
    shownPlan_ = plan_;
    shownBatches_ = world.batcher().version();
    shownValid_ = true;
  }
  if (readBackWindow) windowPicture_ = ReadPixels(0, w, h);
  SDL_GL_SwapWindow(window_);
}

RgbaImage GlRenderer::ReadPixels(GLuint framebuffer, int width, int height) {
  RgbaImage out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  std::vector<uint8_t> bottomUp(out.rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&out.rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
  // The picture is opaque whatever the interface's blending left in the alpha channel.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

Result<RgbaImage> GlRenderer::CaptureLastFrame() {
  if (!haveFrame_ || plan_.width <= 0 || plan_.height <= 0) return Result<RgbaImage>::Fail("no frame has been drawn yet");
  if (lastInWindow_ && !redrawn_) {
    // What the window showed is gone once swapped: the same frame, from the same plan and
    // interface, is drawn again offscreen, where it stays for the next capture.
    if (!Engine::Instance().FindSystem<RenderWorld>() || !targets_.Resize(plan_.width, plan_.height))
      return Result<RgbaImage>::Fail("cannot draw the last frame again offscreen");
    const RenderStats shown = stats_;
    lastFramebuffer_ = DrawFrame(false, keptUiValid_ ? &keptUi_ : nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    stats_ = shown;
    redrawn_ = true;
  }
  return ReadPixels(lastFramebuffer_, plan_.width, plan_.height);
}

}  // namespace engine
