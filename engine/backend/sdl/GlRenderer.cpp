// GlRenderer: the passes of a frame and the state each one needs.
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

GlRenderer::GlRenderer(SdlPlatform& platform) : platform_(platform), window_(platform.window()) {}

GlRenderer::~GlRenderer() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

Status GlRenderer::Init(const std::string& fontPath) {
  if (Status s = vertexLit_.Build(true); !s) return s;
  if (Status s = pixelLit_.Build(false); !s) return s;
  if (Status s = depth_.Build("depth", GlShaders::kDepthVertex, GlShaders::kDepthFragment, {"aPosition"}); !s) return s;
  depthModel_ = depth_.Location("uModel");
  depthViewProjection_ = depth_.Location("uViewProjection");
  if (Status s = effects_.Build("effects", GlShaders::kEffectsVertex, GlShaders::kEffectsFragment, {}); !s) return s;
  effects_.Use();
  effects_.Set("uScene", 0);

  for (int i = 0; i < kMeshKindCount; ++i) meshes_[i].Upload(BuiltinMeshes::Get(static_cast<MeshKind>(i)));
  RgbaImage white;
  white.width = white.height = 1;
  white.rgba = {255, 255, 255, 255};
  white_.Upload(white, GlTexture::Use::Interface);
  // Every look registered so far is painted now; one registered later, when it is first drawn.
  for (const std::string& name : ProceduralTextures::Names()) Texture(name);
  glGenVertexArrays(1, &emptyVao_);

  if (Status s = ui_.Init(
          fontPath, [this](const std::string& name) { return Texture(name); }, &white_);
      !s)
    return s;
  GLenum glError = glGetError();
  if (glError != GL_NO_ERROR) return Status::Fail("GL error " + std::to_string(glError) + " while setting up the renderer");
  ready_ = true;
  return Status::Ok();
}

const GlTexture* GlRenderer::Texture(const std::string& name) {
  auto it = textures_.find(name);
  if (it == textures_.end()) {
    if (!ProceduralTextures::Exists(name)) return nullptr;
    // A painter that fails (and logs) is asked once; its name stays without a picture.
    it = textures_.try_emplace(name).first;
    RgbaImage image = ProceduralTextures::Generate(name);
    if (!image.empty()) it->second.Upload(image, GlTexture::Use::Material);
  }
  return it->second.id() ? &it->second : nullptr;
}

void GlRenderer::UploadBatches() {
  const StaticBatcher& batcher = Engine::Instance().GetSystem<RenderWorld>().batcher();
  if (batcher.version() == batchVersion_) return;
  batchVersion_ = batcher.version();
  batches_.resize(batcher.batches().size());
  for (size_t i = 0; i < batches_.size(); ++i) batches_[i].Upload(batcher.batches()[i].mesh);
}

Status GlRenderer::LitProgram::Build(bool vertexLights) {
  std::vector<const char*> defines;
  if (vertexLights) defines.push_back("VERTEX_LIGHTS");
  if (Status s = program.Build(vertexLights ? "lit (vertex lights)" : "lit (pixel lights)", GlShaders::kLitVertex.c_str(),
                               GlShaders::kLitFragment.c_str(), {"aPosition", "aNormal", "aUv"}, defines);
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
  p.Set("uTexture", 0);
  return Status::Ok();
}

void GlRenderer::SetMaterial(LitProgram& p, const Material& m, Vector2 uvScale) {
  glUniform4f(p.color, m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform3f(p.emissive, m.emissive.r, m.emissive.g, m.emissive.b);
  glUniform2f(p.uvScale, uvScale.x, uvScale.y);
  const GlTexture* t = m.texture.empty() ? nullptr : Texture(m.texture);
  (t ? *t : white_).Bind(0);
}

void GlRenderer::SetCamera(LitProgram& p, const CameraPass& pass) {
  p.program.Use();
  glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &pass.viewProjection[0][0]);
  const LightSet& l = pass.lights;
  glUniform3f(p.ambient, l.ambient.x, l.ambient.y, l.ambient.z);
  glUniform3f(p.lightDirection, l.directionToLight.x, l.directionToLight.y, l.directionToLight.z);
  Vector3 dirColor = l.hasDirectional ? l.directionalColor : Vector3(0.0f);
  glUniform3f(p.lightColor, dirColor.x, dirColor.y, dirColor.z);
  glUniform1i(p.pointCount, l.pointCount);
  if (l.pointCount > 0) {
    float pos[kMaxPointLights * 3], col[kMaxPointLights * 3], range[kMaxPointLights];
    for (int i = 0; i < l.pointCount; ++i) {
      std::memcpy(&pos[i * 3], &l.points[i].position[0], sizeof(float) * 3);
      std::memcpy(&col[i * 3], &l.points[i].color[0], sizeof(float) * 3);
      range[i] = l.points[i].range;
    }
    glUniform3fv(p.pointPosition, l.pointCount, pos);
    glUniform3fv(p.pointColor, l.pointCount, col);
    glUniform1fv(p.pointRange, l.pointCount, range);
  }
  glUniform3f(p.cameraPosition, pass.position.x, pass.position.y, pass.position.z);
  glUniform3f(p.fogColor, plan_.fog.color.x, plan_.fog.color.y, plan_.fog.color.z);
  glUniform3f(p.fog, plan_.fog.start, plan_.fog.end, plan_.fog.enabled ? 1.0f : 0.0f);
}

void GlRenderer::DrawCamera(const CameraPass& pass, const UiDrawList* ui) {
  const PixelRect& vp = pass.viewport;
  glViewport(vp.x, vp.y, vp.width, vp.height);
  // The scissor keeps the clear inside the viewport's part of the window.
  int sx = std::max(vp.x, 0), sy = std::max(vp.y, 0);
  int sw = std::min(vp.x + vp.width, targets_.width()) - sx, sh = std::min(vp.y + vp.height, targets_.height()) - sy;
  glEnable(GL_SCISSOR_TEST);
  glScissor(sx, sy, std::max(sw, 0), std::max(sh, 0));
  glDepthMask(GL_TRUE);
  if (pass.clear == CameraClear::SolidColor) {
    glClearColor(pass.background.r, pass.background.g, pass.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (pass.clear == CameraClear::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The meshes wind clockwise seen from the front (see BuiltinMeshes.h).
  glFrontFace(GL_CW);

  // Depth first: the lit pass then shades each pixel once, which matters most on software GL
  // where shading is the bulk of the frame.
  depth_.Use();
  glUniformMatrix4fv(depthViewProjection_, 1, GL_FALSE, &pass.viewProjection[0][0]);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  DrawBatches(nullptr);
  DrawDynamics(nullptr);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  SetCamera(vertexLit_, pass);
  DrawBatches(&vertexLit_);
  if (!plan_.dynamics.empty()) {
    SetCamera(pixelLit_, pass);
    DrawDynamics(&pixelLit_);
  }
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);

  // World-space canvases: depth-tested against the scene, blended, drawn in their order.
  if (ui) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    // A canvas laid on a surface (the sheet on the desk) wins the tie with it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    for (const UiCanvasDraw& c : ui->canvases) {
      if (c.mode != UiRenderMode::WorldSpace) continue;
      stats_.drawCalls += ui_.Draw(c, pass.viewProjection * c.canvasToWorld, stats_.textsRasterised);
      ++stats_.canvases;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
  }
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::DrawBatches(LitProgram* lit) {
  // Static batches are already in world space.
  const glm::mat4 identity(1.0f);
  const glm::mat3 identity3(1.0f);
  glUniformMatrix4fv(lit ? lit->model : depthModel_, 1, GL_FALSE, &identity[0][0]);
  if (lit) glUniformMatrix3fv(lit->normalMatrix, 1, GL_FALSE, &identity3[0][0]);
  const auto& batches = Engine::Instance().GetSystem<RenderWorld>().batcher().batches();
  for (size_t i = 0; i < batches.size() && i < batches_.size(); ++i) {
    if (lit) SetMaterial(*lit, batches[i].material, Vector2(1.0f));
    batches_[i].Draw();
    ++stats_.drawCalls;
  }
}

void GlRenderer::DrawDynamics(LitProgram* lit) {
  for (const DynamicDraw& d : plan_.dynamics) {
    glFrontFace(d.mirrored ? GL_CCW : GL_CW);
    glUniformMatrix4fv(lit ? lit->model : depthModel_, 1, GL_FALSE, &d.model[0][0]);
    if (lit) {
      glUniformMatrix3fv(lit->normalMatrix, 1, GL_FALSE, &d.normalMatrix[0][0]);
      SetMaterial(*lit, d.material, d.material.textureScale);
    }
    meshes_[static_cast<int>(d.mesh)].Draw();
    ++stats_.drawCalls;
  }
  glFrontFace(GL_CW);
}

void GlRenderer::Render() {
  if (!ready_) return;
  // The frame is as large as the window is now, which a resize may have changed since the
  // events were pumped; the platform brings Screen up to date.
  if (!platform_.UpdateScreenSize()) return;  // minimised
  const int w = Screen::width, h = Screen::height;
  if (!targets_.Resize(w, h)) {
    Log::Error("renderer: cannot make the {}x{} offscreen targets", w, h);
    return;
  }
  stats_ = RenderStats{};
  RenderWorld& world = Engine::Instance().GetSystem<RenderWorld>();
  world.BuildFrame(w, h, plan_);
  UploadBatches();
  const UiDrawList* ui = nullptr;
  if (interfaceSource) {
    ui = interfaceSource(w, h);
  } else if (auto* uiSystem = Engine::Instance().FindSystem<UiSystem>()) {
    ui = &uiSystem->BuildDrawList(w, h);
  }
  stats_.cameras = static_cast<int>(plan_.cameras.size());
  stats_.staticBatches = static_cast<int>(batches_.size());
  stats_.dynamicDraws = static_cast<int>(plan_.dynamics.size());

  glBindFramebuffer(GL_FRAMEBUFFER, targets_.sceneFramebuffer());
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const CameraPass& pass : plan_.cameras) DrawCamera(pass, ui);

  GLuint finished = targets_.sceneFramebuffer();
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  if (plan_.post.active() && !plan_.cameras.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.effectsFramebuffer());
    effects_.Use();
    effects_.Set("uFrameSize", glm::vec2(w, h));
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
    finished = targets_.effectsFramebuffer();
  }

  if (ui) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 screen = GlUiPainter::ScreenMatrix(w, h);
    for (const UiCanvasDraw& c : ui->canvases) {
      if (c.mode != UiRenderMode::ScreenSpaceOverlay) continue;
      stats_.drawCalls += ui_.Draw(c, screen, stats_.textsRasterised);
      ++stats_.canvases;
    }
    glDisable(GL_BLEND);
  }
  ui_.EndFrame();

  glBindFramebuffer(GL_READ_FRAMEBUFFER, finished);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  lastFramebuffer_ = finished;
  haveFrame_ = true;
  SDL_GL_SwapWindow(window_);
}

Result<RgbaImage> GlRenderer::CaptureLastFrame() {
  if (!haveFrame_ || targets_.width() <= 0) return Result<RgbaImage>::Fail("no frame has been drawn yet");
  RgbaImage out;
  out.width = targets_.width();
  out.height = targets_.height();
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  std::vector<uint8_t> bottomUp(out.rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, lastFramebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const size_t row = static_cast<size_t>(out.width) * 4;
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(out.height - 1 - y) * row], row);
  // The picture is opaque whatever the interface's blending left in the alpha channel.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

}  // namespace engine
