// SdlKeyMap: the tables from SDL key and scan codes; the game's keys go by their place.
#include "engine/backend/sdl/SdlKeyMap.h"

namespace engine {

// Translates SDL's keys to KeyCode and, for letters, goes the other way to learn what the current
// layout prints. FromSdl chooses between the two tables: the scan code decides when there is one,
// otherwise the key code. LayoutLabel gets its scan code from LetterScancode and then asks SDL.
// Nothing is stored between calls, and the range arithmetic needs KeyCode to keep its letters,
// digits and F1 to F12 consecutive.
KeyCode SdlKeyMap::FromKeycode(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back button
    default: return KeyCode::None;
  }
}

// Covers the same keys as FromKeycode; a key added to only one of the two would work or not
// depending on whether its event carries a scan code.
KeyCode SdlKeyMap::FromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
  // Scan codes run 1..9 then 0.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
  // Counted on from 1, this key would become Alpha1 + 9, one past Alpha9, since KeyCode has 0
  // before 1.
  if (sc == SDL_SCANCODE_0) return KeyCode::Alpha0;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_GRAVE: return KeyCode::BackQuote;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
    case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;
    default: return KeyCode::None;
  }
}

// Undoes the letter range of FromScancode: W lies 22 after A in both enumerations, so KeyCode::W
// gives SDL_SCANCODE_W.
SDL_Scancode SdlKeyMap::LetterScancode(KeyCode key) {
  if (key < KeyCode::A || key > KeyCode::Z) return SDL_SCANCODE_UNKNOWN;
  return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (static_cast<int>(key) - static_cast<int>(KeyCode::A)));
}

std::string SdlKeyMap::LayoutLabel(KeyCode key) {
  const SDL_Scancode place = LetterScancode(key);
  if (place == SDL_SCANCODE_UNKNOWN) return {};
  // SDL answers from the layout active now, so a label obtained earlier can be out of date after a
  // layout switch.
  const SDL_Keycode printed = SDL_GetKeyFromScancode(place);
  // Only a key that types one visible character: SDL names it by that character (upper case
  // for letters).
  if (printed <= SDLK_SPACE || printed == SDLK_DELETE || (printed & SDLK_SCANCODE_MASK) != 0) return {};
  // SDL keeps this text valid only until the next call, hence the copy into a string.
  const char* name = SDL_GetKeyName(printed);
  return name ? std::string(name) : std::string();
}

KeyCode SdlKeyMap::FromSdl(SDL_Keycode sym, SDL_Scancode scancode) {
  // A key without a known place (some virtual keyboards send none) goes by what it means.
  if (scancode == SDL_SCANCODE_UNKNOWN) return FromKeycode(sym);
  // A known place that the table lacks gives None, without a second try by sym. The key typing A
  // on a French layout arrives with scan code Q and becomes KeyCode::Q.
  return FromScancode(scancode);
}

}  // namespace engine
