// NullRenderer: no pictures, only the interface layout.
#include "engine/backend/null/NullRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void NullRenderer::Render() {
  // Layout runs as it would with a window of Screen's size, so clicks hit the same rectangles.
  if (auto* ui = Engine::Instance().FindSystem<UiSystem>()) ui->BuildDrawList(Screen::width, Screen::height);
}

Result<RgbaImage> NullRenderer::CaptureLastFrame() {
  return Result<RgbaImage>::Fail("the headless renderer draws no pictures; screenshots need the SDL backend");
}

}  // namespace engine
