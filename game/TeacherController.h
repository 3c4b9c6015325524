// TeacherController: the teacher's patrol. For now it holds the class-wide count of judged
// phone key presses that sets off teacher events.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

class TeacherController : public engine::Behaviour {
 public:
  static inline int inputCount = 0;

  static void Reflect(engine::TypeBuilder<TeacherController>& t);
};

}  // namespace game
