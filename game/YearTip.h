// YearTip: the intro image of a scene. It stays for a second, then fades to transparent;
// only the first start in a program run shows it. A click or a key skips what is left of it,
// and that press does nothing else.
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
  void OnDisable() override;
  void OnDestroy() override;
  void FadeOut();

  static void Reflect(engine::TypeBuilder<YearTip>& t);

 private:
  engine::Sequence Fade();
  // Called once a frame's presses are known, before anything reads them, while the image shows.
  void SkipOnPress();
  void StopListening();

  engine::SequenceHandle fade_;
  int pressListener_ = 0;
  // An intro fade has begun in this program run.
  static inline bool isInit = false;
};

}  // namespace game
