// Input: the queued events of the last frame become this frame's state.
#include "engine/core/Input.h"

#include "engine/core/Listeners.h"
#include "engine/core/Text.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace engine {
namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 3;

struct Event {
  // ReleaseAll lets go of everything held (focus lost); ReleaseDevice of what the device holds.
  enum Kind { Key, KeyRepeat, Button, Motion, Pointer, Scroll, Text, ReleaseAll, ReleaseDevice } kind;
  int code = 0;
  bool down = false;
  Vector2 v{0.0f};
  std::string text;
  bool device = false;
};

struct State {
  std::array<bool, kKeys> held{}, down{}, up{};
  std::array<bool, kKeys> rawDown{};       // device presses while captured or covered, for the console
  std::array<bool, kKeys> heldByDevice{};  // held, and last pressed on the device
  std::array<bool, kButtons> bHeld{}, bDown{}, bUp{};
  std::array<bool, kButtons> bHeldByDevice{};
  Vector2 motion{0.0f};
  float scroll = 0.0f;
  float rawScroll = 0.0f;
  Vector2 pointer{0.0f};
  std::string text;
  std::vector<TypedInput> typed;
  CursorLockMode lock = CursorLockMode::None;  // as the game asked
  bool captured = false;
  bool overlay = false;
  bool visible = true;                             // as the game asked
  CursorLockMode heldLock = CursorLockMode::None;  // what holds
  bool heldVisible = true;
  std::vector<Event> queue;
};

// Kept apart from State, which Reset clears between tests while a component may still hold a
// handle: a listener goes only with RemovePressListener.
Listeners<>& PressListeners() {
  static Listeners<> listeners;
  return listeners;
}

State& S() {
  static State s;
  return s;
}

const char* const kKeyNames[kKeys] = {
    "None",      "A",          "B",         "C",         "D",          "E",           "F",       "G",
    "H",         "I",          "J",         "K",         "L",          "M",           "N",       "O",
    "P",         "Q",          "R",         "S",         "T",          "U",           "V",       "W",
    "X",         "Y",          "Z",         "Alpha0",    "Alpha1",     "Alpha2",      "Alpha3",  "Alpha4",
    "Alpha5",    "Alpha6",     "Alpha7",    "Alpha8",    "Alpha9",     "Space",       "Escape",  "Return",
    "Backspace", "Tab",        "BackQuote", "LeftShift", "RightShift", "LeftControl", "UpArrow", "DownArrow",
    "LeftArrow", "RightArrow", "PageUp",    "PageDown",  "F1",         "F2",          "F3",      "F4",
    "F5",        "F6",         "F7",        "F8",        "F9",         "F10",         "F11",     "F12"};

// The one place that decides the pointer: the console's capture and a shown overlay free it,
// otherwise the game's last request holds. Tells the backend when `force`d or when the outcome
// changed.
void ResolveCursor(bool force) {
  State& s = S();
  const bool freed = s.captured || s.overlay;
  CursorLockMode lock = freed ? CursorLockMode::None : s.lock;
  bool visible = freed || s.visible;
  bool changed = lock != s.heldLock || visible != s.heldVisible;
  s.heldLock = lock;
  s.heldVisible = visible;
  if ((changed || force) && Input::onCursorChanged) Input::onCursorChanged(lock, visible);
}

// Whether a device event reaches the game while the console has the device (`captured`) or an
// overlay covers the game: the pointer's position always, and the left button under an overlay
// alone, for the overlay's own buttons.
bool ReachesGameWhenCovered(const Event& e, bool captured) {
  switch (e.kind) {
    case Event::Pointer: return true;
    case Event::Button: return !captured && e.code == 0;
    default: return false;
  }
}

bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
bool ValidButton(int b) { return b >= 0 && b < kButtons; }

// Only the frame thread switches layouts and reads the count.
uint32_t gLayoutVersion = 0;

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
  if (name == "`") return KeyCode::BackQuote;
  for (int i = 1; i < kKeys; ++i)
    if (EqualsIgnoreCase(name, kKeyNames[i])) return static_cast<KeyCode>(i);
  if (EqualsIgnoreCase(name, "Esc")) return KeyCode::Escape;
  if (EqualsIgnoreCase(name, "Enter")) return KeyCode::Return;
  return KeyCode::None;
}

std::string KeyName(KeyCode key) {
  int i = static_cast<int>(key);
  return i >= 0 && i < kKeys ? kKeyNames[i] : "None";
}

bool Input::GetKey(KeyCode key) { return ValidKey(key) && S().held[static_cast<int>(key)]; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && S().down[static_cast<int>(key)]; }
bool Input::anyKeyDown() {
  const State& s = S();
  auto any = [](const auto& flags) { return std::find(flags.begin(), flags.end(), true) != flags.end(); };
  return any(s.down) || any(s.bDown);
}
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && S().up[static_cast<int>(key)]; }
bool Input::GetKeyDownRaw(KeyCode key) {
  return ValidKey(key) && (S().down[static_cast<int>(key)] || S().rawDown[static_cast<int>(key)]);
}
void Input::SetCaptured(bool captured) {
  if (captured && !S().captured) S().queue.push_back({Event::ReleaseDevice, 0, false, {}, {}});
  S().captured = captured;
  ResolveCursor(false);
}
bool Input::captured() { return S().captured; }
void Input::SetOverlay(bool shown) {
  if (shown && !S().overlay) S().queue.push_back({Event::ReleaseDevice, 0, false, {}, {}});
  S().overlay = shown;
  ResolveCursor(false);
}
bool Input::overlay() { return S().overlay; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && S().bHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().bDown[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().bUp[b]; }

float Input::GetAxis(std::string_view axis) {
  if (axis == "Mouse X") return S().motion.x * axisScale;
  if (axis == "Mouse Y") return -S().motion.y * axisScale;  // screen y grows downwards
  if (axis == "Mouse ScrollWheel") return S().scroll * axisScale;
  return 0.0f;
}

Vector2 Input::mousePosition() { return S().pointer; }
const std::string& Input::inputString() { return S().text; }
const std::vector<TypedInput>& Input::typed() { return S().typed; }
float Input::rawScroll() { return S().rawScroll; }

CursorLockMode Input::lockState() { return S().heldLock; }
bool Input::cursorVisible() { return S().heldVisible; }

void Input::SetLockState(CursorLockMode mode) {
  S().lock = mode;
  ResolveCursor(true);
}

void Input::SetCursorVisible(bool visible) {
  S().visible = visible;
  ResolveCursor(true);
}

void Input::QueueKey(KeyCode key, bool down) {
  if (ValidKey(key)) S().queue.push_back({Event::Key, static_cast<int>(key), down, {}, {}});
}
void Input::QueueMouseButton(int button, bool down) {
  if (ValidButton(button)) S().queue.push_back({Event::Button, button, down, {}, {}});
}
void Input::QueueMouseMotion(float dx, float dy) { S().queue.push_back({Event::Motion, 0, false, {dx, dy}, {}}); }
void Input::QueuePointerPosition(Vector2 p) { S().queue.push_back({Event::Pointer, 0, false, p, {}}); }
void Input::QueueScroll(float amount) { S().queue.push_back({Event::Scroll, 0, false, {amount, 0.0f}, {}}); }
void Input::QueueText(std::string_view utf8) { S().queue.push_back({Event::Text, 0, false, {}, std::string(utf8)}); }
void Input::QueueDeviceKey(KeyCode key, bool down, bool repeat) {
  if (!ValidKey(key) || (repeat && !down)) return;
  S().queue.push_back({repeat ? Event::KeyRepeat : Event::Key, static_cast<int>(key), down, {}, {}, true});
}
void Input::QueueDeviceMouseButton(int button, bool down) {
  if (ValidButton(button)) S().queue.push_back({Event::Button, button, down, {}, {}, true});
}
void Input::QueueDeviceMotion(float dx, float dy) { S().queue.push_back({Event::Motion, 0, false, {dx, dy}, {}, true}); }
void Input::QueueDeviceScroll(float amount) { S().queue.push_back({Event::Scroll, 0, false, {amount, 0.0f}, {}, true}); }
void Input::QueueReleaseAll() { S().queue.push_back({Event::ReleaseAll, 0, false, {}, {}}); }

void Input::BeginFrame() {
  State& s = S();
  s.down.fill(false);
  s.up.fill(false);
  s.bDown.fill(false);
  s.bUp.fill(false);
  s.motion = Vector2(0.0f);
  s.scroll = 0.0f;
  s.rawScroll = 0.0f;
  s.text.clear();
  s.typed.clear();
  s.rawDown.fill(false);
  ResolveCursor(false);
  for (const Event& e : s.queue) {
    // Typing is read in order, whoever has the device.
    if ((e.kind == Event::Key && e.down) || e.kind == Event::KeyRepeat) s.typed.push_back({static_cast<KeyCode>(e.code), {}});
    if (e.kind == Event::Scroll) s.rawScroll += e.v.x;
    if (e.device && (s.captured || s.overlay)) {
      // The console has the device, or an overlay covers the game: a press only shows up raw,
      // and only what the overlay is worked with reaches the game.
      if (e.kind == Event::Key && e.down) s.rawDown[e.code] = true;
      if (!ReachesGameWhenCovered(e, s.captured)) continue;
    }
    switch (e.kind) {
      case Event::Key:
        if (e.down && !s.held[e.code]) s.down[e.code] = true;
        if (!e.down && s.held[e.code]) s.up[e.code] = true;
        s.held[e.code] = e.down;
        s.heldByDevice[e.code] = e.down && e.device;
        break;
      case Event::KeyRepeat: break;
      case Event::Button:
        if (e.down && !s.bHeld[e.code]) s.bDown[e.code] = true;
        if (!e.down && s.bHeld[e.code]) s.bUp[e.code] = true;
        s.bHeld[e.code] = e.down;
        s.bHeldByDevice[e.code] = e.down && e.device;
        break;
      case Event::Motion: s.motion += e.v; break;
      case Event::Pointer: s.pointer = e.v; break;
      case Event::Scroll: s.scroll += e.v.x; break;
      case Event::Text:
        s.text += e.text;
        if (!s.typed.empty() && s.typed.back().key == KeyCode::None)
          s.typed.back().text += e.text;
        else
          s.typed.push_back({KeyCode::None, e.text});
        break;
      case Event::ReleaseAll:
      case Event::ReleaseDevice: {
        const bool all = e.kind == Event::ReleaseAll;
        for (int k = 0; k < kKeys; ++k)
          if (s.held[k] && (all || s.heldByDevice[k])) s.up[k] = true, s.held[k] = false, s.heldByDevice[k] = false;
        for (int b = 0; b < kButtons; ++b)
          if (s.bHeld[b] && (all || s.bHeldByDevice[b])) s.bUp[b] = true, s.bHeld[b] = false, s.bHeldByDevice[b] = false;
        break;
      }
    }
  }
  s.queue.clear();
  PressListeners().Call();
}

void Input::ConsumePresses() {
  // Not held, a consumed key has no "up" to show when it is let go (nor for a press that went
  // down and up within this frame).
  State& s = S();
  for (int k = 0; k < kKeys; ++k)
    if (s.down[k]) {
      s.down[k] = s.held[k] = s.heldByDevice[k] = s.up[k] = false;
      s.rawDown[k] = true;
    }
  for (int b = 0; b < kButtons; ++b)
    if (s.bDown[b]) s.bDown[b] = s.bHeld[b] = s.bHeldByDevice[b] = s.bUp[b] = false;
}

int Input::AddPressListener(std::function<void()> listener) { return PressListeners().Add(std::move(listener)); }

void Input::RemovePressListener(int handle) { PressListeners().Remove(handle); }

void Input::Reset() { S() = State{}; }

uint32_t Input::layoutVersion() { return gLayoutVersion; }

void Input::LayoutChanged() { ++gLayoutVersion; }

}  // namespace engine
