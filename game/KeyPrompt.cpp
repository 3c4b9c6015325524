// KeyPrompt: expanding "{key:NAME}" and rewriting the label when the settings move on.
#include "game/KeyPrompt.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "game/KeyBindings.h"
#include "game/Settings.h"

#include <algorithm>

namespace game {

namespace {
// Expand adds this marker's length to where it was found, so the name starts right after the
// colon.
constexpr std::string_view kOpen = "{key:";
}

// Copies plain text and labels in turn. For "[{key:pause}]" open is 1 and close 11, so the name is
// "pause"; with Escape bound the result is "[Esc]".
std::string KeyPrompt::Expand(std::string_view format, std::string* unknown) {
  std::string out;
  size_t at = 0;
  while (at < format.size()) {
    const size_t open = format.find(kOpen, at);
    // A missing marker passes its npos on to close, so one test ends the loop both for no marker
    // and for one without a closing brace; the rest is then copied as written.
    const size_t close = open == std::string_view::npos ? open : format.find('}', open + kOpen.size());
    if (close == std::string_view::npos) break;
    out.append(format.substr(at, open - at));
    const std::string_view name = format.substr(open + kOpen.size(), close - open - kOpen.size());
    if (auto action = KeyBindings::FromName(name)) {
      out += KeyBindings::KeyLabel(*action);
    } else {
      if (unknown && unknown->empty()) *unknown = std::string(name);
      out.append(format.substr(open, close + 1 - open));
    }
    at = close + 1;
  }
  out.append(format.substr(std::min(at, format.size())));
  return out;
}

void KeyPrompt::Awake() {
  if (!text) text = gameObject().GetComponent<engine::ui::Text>();
  if (!Require(text, "text", "there is no label to write")) return;
  if (format.empty()) {
    engine::Log::Error("KeyPrompt on '{}': format is empty; the label stays as it is", gameObject().path());
    return;
  }
  // This run only looks for unknown names and drops the text. Refresh expands without asking for
  // them, so a bad name is logged at waking and not at each rewrite.
  std::string unknown;
  (void)Expand(format, &unknown);
  if (!unknown.empty())
    engine::Log::Error("KeyPrompt on '{}': format names '{}', which is no action; it is shown as written", gameObject().path(),
                       unknown);
  Refresh();
}

void KeyPrompt::OnEnable() { Refresh(); }

void KeyPrompt::Update() {
  if (shownAt != SettingsStore::version() || shownLayout != engine::Input::layoutVersion()) Refresh();
}

void KeyPrompt::Refresh() {
  if (!text || format.empty()) return;
  // Both versions are noted even when the text turns out the same; otherwise Update would expand
  // the format again every frame.
  shownAt = SettingsStore::version();
  shownLayout = engine::Input::layoutVersion();
  std::string shown = Expand(format);
  if (shown != text->text()) text->SetText(std::move(shown));
}

void KeyPrompt::Reflect(engine::TypeBuilder<KeyPrompt>& t) {
  t.Field("text", &KeyPrompt::text).Field("format", &KeyPrompt::format);
}

}  // namespace game
