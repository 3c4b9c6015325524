// YearTip: each frame the colour closes the share t of its remaining way to transparent
// black, t growing with time, so the fade starts slowly and ends exactly at zero.
#include "game/YearTip.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeBuilder.h"

namespace game {

void YearTip::Start() {
  imageToFade = GetComponent<engine::ui::Image>();
  if (isInit && imageToFade) imageToFade->SetEnabled(false);
  Invoke("FadeOut", 1.0f);
  if (!isInit && imageToFade && !pressListener_) pressListener_ = engine::Input::AddPressListener([this] { SkipOnPress(); });
}

void YearTip::OnDisable() { StopListening(); }
void YearTip::OnDestroy() { StopListening(); }

void YearTip::StopListening() {
  if (pressListener_) engine::Input::RemovePressListener(pressListener_);
  pressListener_ = 0;
}

void YearTip::SkipOnPress() {
  if (!imageToFade || !imageToFade->enabled() || imageToFade->color().a <= 0) {
    StopListening();
    return;
  }
  if (!engine::Input::anyKeyDown()) return;
  // The press is the skip's alone: the view must not also turn, nor a button take it.
  engine::Input::ConsumePresses();
  isInit = true;
  StopSequence(fade_);
  imageToFade->SetColor({0, 0, 0, 0});
  imageToFade->SetEnabled(false);
  StopListening();
}

void YearTip::FadeOut() {
  if (!imageToFade) {
    engine::Log::Error("Image component is not assigned.");
    return;
  }
  fade_ = StartSequence(Fade());
}

engine::Sequence YearTip::Fade() {
  isInit = true;
  // Game time in double: in float the share t can stop a hair short of 1 when fadeDuration
  // has passed, and the colour would reach zero a frame late.
  const double start = engine::Time::timeExact;
  for (;;) {
    engine::Color c = imageToFade->color();
    if (c.a <= 0) {
      imageToFade->SetColor({0, 0, 0, 0});
      imageToFade->SetEnabled(false);
      co_return;
    }
    float t = engine::math::Clamp01(static_cast<float>((engine::Time::timeExact - start) / fadeDuration));
    imageToFade->SetColor(engine::math::Lerp(c, engine::Color{0, 0, 0, 0}, t));
    co_await engine::NextFrame{};
  }
}

void YearTip::Reflect(engine::TypeBuilder<YearTip>& t) {
  t.Field("imageToFade", &YearTip::imageToFade)
      .Field("fadeDuration", &YearTip::fadeDuration)
      .Static("isInit", &YearTip::isInit, false)
      .Method("FadeOut", &YearTip::FadeOut);
}

}  // namespace game
