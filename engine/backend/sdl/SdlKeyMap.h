// SdlKeyMap: SDL's keys to the engine's KeyCode.
#pragma once

#include "engine/core/Input.h"

#include <SDL.h>

namespace engine {

class SdlKeyMap {
 public:
  // By the key's place on the keyboard, named as on a US keyboard: on a French layout the key
  // that types Z sits where W does and is KeyCode::W, so the keys the game asks for lie under the
  // same fingers on every layout (and the console key is the one left of 1). Only a key with no
  // known place goes by its meaning. Typed text does not come from here but from SDL's text
  // events, so it follows the layout. KeyCode::None when unmapped.
  static KeyCode FromSdl(SDL_Keycode sym, SDL_Scancode scancode);
  static KeyCode FromKeycode(SDL_Keycode sym);
  static KeyCode FromScancode(SDL_Scancode scancode);
};

}  // namespace engine
