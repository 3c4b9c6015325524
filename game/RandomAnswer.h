// RandomAnswer: the answer sheet. For now it holds the class-wide reveal request.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

class RandomAnswer : public engine::Behaviour {
 public:
  // The key search finished: draw and show the answer on the next frame.
  static inline bool generate = false;

  static void Reflect(engine::TypeBuilder<RandomAnswer>& t);
};

}  // namespace game
