// SdlKeyMap: SDL's keys to the engine's KeyCode.
#pragma once

#include "engine/core/Input.h"

#include <SDL.h>

namespace engine {

class SdlKeyMap {
 public:
  // By the key's meaning on the user's layout, else by its place on the keyboard (so the
  // console key works on layouts without a back quote). KeyCode::None when unmapped.
  static KeyCode FromSdl(SDL_Keycode sym, SDL_Scancode scancode);
  static KeyCode FromKeycode(SDL_Keycode sym);
  static KeyCode FromScancode(SDL_Scancode scancode);
};

}  // namespace engine
