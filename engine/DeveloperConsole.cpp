// DeveloperConsole: a screen-space panel over the top of the window with the last lines of
// output and the line being typed.
#include "engine/DeveloperConsole.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
// Counts entries passed to Print, not rows on screen: an entry with a line break in it, or one
// that wraps, still counts as one.
constexpr size_t kKeptLines = 14;

ui::RectTransform& Stretch(GameObject& o, Vector2 min, Vector2 max) {
  auto& r = o.AddComponent<ui::RectTransform>();
  r.anchorMin = min;
  r.anchorMax = max;
  r.sizeDelta = {0, 0};
  return r;
}

// Drops the last UTF-8 character.
void PopCharacter(std::string& s) {
  // Continuation bytes have the form 10xxxxxx, so bytes go until a lead or ASCII byte has gone
  // too. For é (C3 A9), A9 is removed and the loop goes on, then C3 is removed and it stops.
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}
}  // namespace

DeveloperConsole& DeveloperConsole::Create() {
  if (instance_) return *instance_;
  GameObject* root = GameObject::Create("DeveloperConsole");
  GameObject::DontDestroyOnLoad(root);
  auto& canvas = root->AddComponent<ui::Canvas>();
  canvas.sortingOrder = 1000;

  GameObject* panel = GameObject::Create("Panel", &root->transform());
  auto& panelRect = Stretch(*panel, {0, 0.55f}, {1, 1});
  (void)panelRect;
  auto& back = panel->AddComponent<ui::Image>();
  back.SetColor({0.02f, 0.03f, 0.05f, 0.88f});

  GameObject* output = GameObject::Create("Output", &panel->transform());
  auto& outRect = Stretch(*output, {0, 0}, {1, 1});
  // Shorter than the panel by 90 and raised by 30, which leaves the bottom strip to the input
  // line; that one is 40 tall and starts 8 above the edge, so it ends at 48.
  outRect.sizeDelta = {-40, -90};
  outRect.anchoredPosition = {0, 30};
  auto& outText = output->AddComponent<ui::Text>();
  outText.SetFontSize(24);
  outText.SetColor({0.85f, 0.9f, 0.85f, 1});
  outText.SetAlignment(TextAnchor::LowerLeft);
  outText.raycastTarget = false;

  GameObject* input = GameObject::Create("Input", &panel->transform());
  auto& inRect = Stretch(*input, {0, 0}, {1, 0});
  inRect.pivot = {0.5f, 0};
  inRect.sizeDelta = {-40, 40};
  inRect.anchoredPosition = {0, 8};
  auto& inText = input->AddComponent<ui::Text>();
  inText.SetFontSize(26);
  inText.SetColor({1, 0.92f, 0.55f, 1});
  inText.SetAlignment(TextAnchor::MiddleLeft);
  inText.SetWrap(false);
  inText.raycastTarget = false;

  auto& console = root->AddComponent<DeveloperConsole>();
  console.panel_ = panel;
  console.outputText_ = &outText;
  console.inputText_ = &inText;
  // Only the panel is switched off. The component sits on the root, which stays active, so Update
  // still sees the key that opens the console.
  panel->SetActive(false);
  instance_ = &console;
  console.Print("Developer console: type a command and press Enter; ` closes it.");
  return console;
}

void DeveloperConsole::OnDestroy() {
  // The check keeps the destruction of another instance from clearing the live one. Once cleared,
  // Create builds a new overlay and RunPending does nothing.
  if (instance_ == this) instance_ = nullptr;
}

void DeveloperConsole::SetOpen(bool open) {
  if (open_ == open) return;
  open_ = open;
  if (panel_) panel_->SetActive(open);
  // Capture also frees the pointer; on closing the game's last request holds again.
  Input::SetCaptured(open);
  Refresh();
}

void DeveloperConsole::Update() {
  if (Input::GetKeyDownRaw(KeyCode::BackQuote)) {
    SetOpen(!open_);
    // Leaves before the text is read, so nothing typed in the frame of the toggle reaches the
    // input line.
    return;
  }
  if (!open_) return;
  bool changed = false;
  for (char c : Input::inputString())
    if (c != '`' && c != '\n' && c != '\r') {
      input_ += c;
      changed = true;
    }
  if (Input::GetKeyDownRaw(KeyCode::Backspace)) {
    PopCharacter(input_);
    changed = true;
  }
  if (Input::GetKeyDownRaw(KeyCode::UpArrow) && !recall_.empty()) {
    // Submit leaves the index one past the newest entry. With three entries it is 3, so Up shows
    // 2, 1, 0 and then wraps to 2.
    recallIndex_ = recallIndex_ == 0 ? recall_.size() - 1 : recallIndex_ - 1;
    input_ = recall_[recallIndex_];
    changed = true;
  }
  // Handled after the typed characters, so text that arrives in the same frame as Return is part
  // of the submitted line.
  if (Input::GetKeyDownRaw(KeyCode::Return)) {
    Submit(input_);
    input_.clear();
    changed = true;
  }
  if (changed) Refresh();
}

void DeveloperConsole::Submit(const std::string& line) {
  if (line.empty()) return;
  Print("> " + line);
  recall_.push_back(line);
  recallIndex_ = recall_.size();
  // Only queued here; RunPending executes it, so no command runs in the middle of Update.
  pending_.push_back(line);
}

void DeveloperConsole::RunPending() {
  DeveloperConsole* self = instance_;
  if (!self || self->pending_.empty()) return;
  std::vector<std::string> lines;
  // Taking the whole queue first lets a command submit more lines, or cause a nested call, without
  // disturbing this loop; new lines wait for the next call.
  lines.swap(self->pending_);
  for (const std::string& line : lines) {
    ConsoleResult r = self->console_.Execute(line);
    // Must come before any further use of self, which would dangle.
    if (instance_ != self) return;  // a command destroyed the console
    for (const auto& out : r.output) self->Print(out);
    // An error is shown, but never ends the game.
    if (!r.ok() && !r.error.empty()) self->Print("! " + r.error);
  }
}

void DeveloperConsole::Print(const std::string& line) {
  lines_.push_back(line);
  while (lines_.size() > kKeptLines) lines_.pop_front();
  Refresh();
}

void DeveloperConsole::Refresh() {
  if (!outputText_ || !inputText_) return;
  std::string all;
  for (const auto& l : lines_) {
    if (!all.empty()) all += '\n';
    all += l;
  }
  outputText_->SetText(all);
  inputText_->SetText("> " + input_ + "_");
}

}  // namespace engine
