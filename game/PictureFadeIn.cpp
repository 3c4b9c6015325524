// PictureFadeIn: the fade counts real time from the frame after the picture is shown, so that
// the frame it appears in draws it transparent and a paused game (time scale 0) still shows it.
#include "game/PictureFadeIn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Graphic.h"
#include "game/Settings.h"

#include <algorithm>
#include <cmath>

namespace game {

void PictureFadeIn::OnEnable() {
  elapsed_ = 0.0;
  shownFrame_ = engine::Time::frameCount;
  Apply(SettingsStore::Current().softenScares && duration > 0 ? 0.0f : 1.0f);
}

void PictureFadeIn::OnDisable() { Apply(1.0f); }

void PictureFadeIn::Update() {
  if (alpha_ >= 1.0f || engine::Time::frameCount == shownFrame_) return;
  elapsed_ += engine::Time::unscaledDeltaTime;
  // A share that lands on 1 when the time is up, not a rounding step short of it.
  Apply(elapsed_ >= duration ? 1.0f : std::clamp(static_cast<float>(elapsed_ / duration), 0.0f, 1.0f));
}

void PictureFadeIn::Apply(float alpha) {
  alpha_ = alpha;
  gameObject().ForEachInSubtree([alpha](engine::GameObject& o) {
    for (auto* graphic : o.GetComponents<engine::ui::Graphic>()) {
      engine::Color tint = graphic->tint();
      tint.a = alpha;
      graphic->SetTint(tint);
    }
  });
}

void PictureFadeIn::Reflect(engine::TypeBuilder<PictureFadeIn>& t) {
  t.Field("duration", &PictureFadeIn::duration).ReadOnly("alpha", &PictureFadeIn::alpha);
}

}  // namespace game
