// PictureFadeIn: with "soften jump scares" on, a picture (an interface object and everything
// drawn under it) comes in over `duration` seconds of real time each time it is shown, instead
// of at once: the tint of each of its graphics goes from transparent to whole. With the setting
// off it shows at once. It changes no colour of the picture itself, only the tint.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

#include <cstdint>

namespace game {

class PictureFadeIn : public engine::Behaviour {
 public:
  float duration = 0.2f;

  // How far in the picture is: 0 as it is shown, 1 once whole.
  [[nodiscard]] float alpha() const { return alpha_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<PictureFadeIn>& t);

 private:
  void Apply(float alpha);

  float alpha_ = 1.0f;
  double elapsed_ = 0.0;
  int64_t shownFrame_ = -1;
};

}  // namespace game
