// YearTip: the intro image of a scene. It stays for a second, then fades to transparent;
// only the first start in a program run shows it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"
#include "engine/ui/Image.h"

namespace game {

class YearTip : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Image> imageToFade;
  float fadeDuration = 2;

  void Start() override;
  void FadeOut();

  static void Reflect(engine::TypeBuilder<YearTip>& t);

 private:
  engine::Sequence Fade();
  // An intro fade has begun in this program run.
  static inline bool isInit = false;
};

}  // namespace game
