// SdlKeyMap: SDL's keys to the engine's KeyCode.
#pragma once

#include "engine/core/Input.h"

#include <SDL.h>

#include <string>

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
  // The place of a letter key; SDL_SCANCODE_UNKNOWN for any other key.
  static SDL_Scancode LetterScancode(KeyCode key);
  // What the layout in use prints on the letter key at that place ("Z" for KeyCode::W on a
  // French keyboard, "," for KeyCode::M there); empty for other keys, or when the layout has
  // nothing printable there.
  static std::string LayoutLabel(KeyCode key);
};

}  // namespace engine
