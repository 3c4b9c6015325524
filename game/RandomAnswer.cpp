// RandomAnswer: registration of the shared flag.
#include "game/RandomAnswer.h"

namespace game {

void RandomAnswer::Reflect(engine::TypeBuilder<RandomAnswer>& t) { t.Static("generate", &RandomAnswer::generate); }

}  // namespace game
