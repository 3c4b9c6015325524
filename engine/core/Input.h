// Input: keys, mouse buttons, axes and pointer lock, sampled once at the start of each frame.
// Backends and scripts queue raw events; Input::BeginFrame turns them into this frame's state.
#pragma once

#include "engine/core/MathUtil.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class KeyCode {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Escape,
  Return,
  Backspace,
  Tab,
  BackQuote,
  LeftShift,
  RightShift,
  LeftControl,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

// "E", "Space", "Escape", "F2", "1" (or "Alpha1"), "BackQuote"...; KeyCode::None when unknown.
[[nodiscard]] KeyCode KeyCodeFromName(std::string_view name);
std::string KeyName(KeyCode key);

enum class CursorLockMode { None, Locked };

// One step of typing, in the order it happened: text, or a key press (repeats included).
struct TypedInput {
  KeyCode key = KeyCode::None;  // None for text
  std::string text;
};

class Input {
 public:
  [[nodiscard]] static bool GetKey(KeyCode key);
  [[nodiscard]] static bool GetKeyDown(KeyCode key);
  [[nodiscard]] static bool GetKeyUp(KeyCode key);
  // 0 left, 1 right, 2 middle.
  // Some key or mouse button went down this frame (what reaches the game).
  [[nodiscard]] static bool anyKeyDown();
  [[nodiscard]] static bool GetMouseButton(int button);
  [[nodiscard]] static bool GetMouseButtonDown(int button);
  [[nodiscard]] static bool GetMouseButtonUp(int button);
  // "Mouse X", "Mouse Y", "Mouse ScrollWheel": the raw movement of this frame times 0.1.
  [[nodiscard]] static float GetAxis(std::string_view axis);
  // Pointer position in window pixels, origin at the top left.
  static Vector2 mousePosition();
  // Text typed this frame (UTF-8), for the console.
  static const std::string& inputString();
  // This frame's text and key presses (with the keyboard's repeats) in the order they came,
  // so that fast typing and held Backspace edit a line as they should.
  static const std::vector<TypedInput>& typed();

  // While captured (the developer console is open), nothing of the device (keys, buttons,
  // pointer movement, wheel) reaches the game: the console reads it through GetKeyDownRaw,
  // typed() and rawScroll(). Scripted input (Queue*) still reaches the game. Capturing
  // releases what the device held (keys and buttons a script holds stay held).
  static void SetCaptured(bool captured);
  static bool captured();
  // While an overlay is shown (a drawn advertisement, a host dialog) the device's keys, wheel,
  // movement and mouse buttons 1 and 2 do not reach the game either; its pointer position and
  // left button (0) still do, so that the overlay's own buttons are pressed through the
  // interface. Key presses still show up raw (the console still opens), scripted input still
  // reaches the game, and showing it releases what the device held, as capturing does. The
  // overlay and the capture are independent: while both hold, the capture's rule (nothing of
  // the device) wins; when one ends, the other's rule holds alone.
  static void SetOverlay(bool shown);
  [[nodiscard]] static bool overlay();
  [[nodiscard]] static bool GetKeyDownRaw(KeyCode key);

  // A press that has already done its job (a click or key that skips an intro) must do nothing
  // else. ConsumePresses takes this frame's presses away from the game: every key and button
  // that went down this frame reads as not down and not held, anyKeyDown is false, and letting
  // it go later shows no "up" either. Keys and buttons held from earlier frames stay as they
  // are; a consumed key still shows up raw (GetKeyDownRaw, typed()), for the console.
  static void ConsumePresses();
  // Listeners run at the end of BeginFrame, once this frame's presses are known and before
  // anything reads them (the systems, the interface's pointer events, the components): the
  // place to decide on ConsumePresses. A listener added while they run waits for the next frame.
  [[nodiscard]] static int AddPressListener(std::function<void()> listener);
  static void RemovePressListener(int handle);
  // The wheel's movement this frame (notches), whoever has the device.
  static float rawScroll();

  // Pointer lock: captured at the window's centre and hidden. The game asks with
  // SetLockState/SetCursorVisible; what holds is decided in one place: while captured (the
  // console is open) or while an overlay is shown the pointer is free and shown, otherwise it
  // is as the game last asked. lockState() and cursorVisible() say what holds.
  static CursorLockMode lockState();
  static void SetLockState(CursorLockMode mode);
  static bool cursorVisible();
  static void SetCursorVisible(bool visible);
  // Called with what holds whenever it may have changed; the engine points it at its platform.
  static inline std::function<void(CursorLockMode, bool)> onCursorChanged;
  // What the user's keyboard layout prints on the key at a letter's place ("Z" for KeyCode::W on
  // a French keyboard), for texts that name keys; empty when the platform cannot tell. Set by a
  // window backend; null without one.
  static inline std::function<std::string(KeyCode)> layoutLabel;
  // Counts the keyboard layout's changes (a window backend calls LayoutChanged when the user
  // switches layouts), so that texts naming keys can be written again.
  static uint32_t layoutVersion();
  static void LayoutChanged();

  // --- event queue, filled by backends and scripts; applied at the next BeginFrame ---
  static void QueueKey(KeyCode key, bool down);
  static void QueueMouseButton(int button, bool down);
  static void QueueMouseMotion(float dx, float dy);
  static void QueuePointerPosition(Vector2 position);
  static void QueueScroll(float amount);
  static void QueueText(std::string_view utf8);
  // The same from the keyboard and mouse of the machine (the window backend). A key's
  // repeat only types (typed()); it neither goes down again nor counts as held anew.
  static void QueueDeviceKey(KeyCode key, bool down, bool repeat = false);
  static void QueueDeviceMouseButton(int button, bool down);
  static void QueueDeviceMotion(float dx, float dy);
  static void QueueDeviceScroll(float amount);
  // Focus lost: every held key and button goes up at the next frame.
  static void QueueReleaseAll();

  // Frame step 1.
  static void BeginFrame();
  static void Reset();

  static constexpr float axisScale = 0.1f;
};

}  // namespace engine
