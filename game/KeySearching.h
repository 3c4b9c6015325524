// KeySearching: the phone's quick-time key search. For now it holds the class-wide request
// flags that the sheet and the player view share with it.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

class KeySearching : public engine::Behaviour {
 public:
  // A new key search is wanted (raised at scene start and after every written answer).
  static inline bool randomize = true;
  // The key search is complete: the sheet's option buttons may be used.
  static inline bool keyComplete = false;

  static void Reflect(engine::TypeBuilder<KeySearching>& t);
};

}  // namespace game
