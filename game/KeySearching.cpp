// KeySearching: registration of the shared flags.
#include "game/KeySearching.h"

namespace game {

void KeySearching::Reflect(engine::TypeBuilder<KeySearching>& t) {
  t.Static("randomize", &KeySearching::randomize).Static("keyComplete", &KeySearching::keyComplete);
}

}  // namespace game
