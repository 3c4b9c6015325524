// TeacherController: registration of the shared counter.
#include "game/TeacherController.h"

namespace game {

void TeacherController::Reflect(engine::TypeBuilder<TeacherController>& t) {
  t.Static("inputCount", &TeacherController::inputCount);
}

}  // namespace game
