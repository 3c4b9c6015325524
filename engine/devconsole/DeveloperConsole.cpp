// DeveloperConsole: a screen-space panel over the top of the window with the last lines of
// output and the line being typed.
#include "engine/devconsole/DeveloperConsole.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

// Builds the overlay once, edits a command line from the frame's typed steps and shows a window
// onto the kept output. Enter only queues a line; RunPending later executes the queue and prints
// the results. Print, Scroll and shownLines share lines_ and scroll_, where scroll_ counts back
// from the newest line, and Refresh copies the outcome into the two text components. The static
// instance_ ties Create, RunPending and OnDestroy together.
ui::RectTransform& Stretch(GameObject& o, Vector2 min, Vector2 max) {
  auto& r = o.AddComponent<ui::RectTransform>();
  r.anchorMin = min;
  r.anchorMax = max;
  r.sizeDelta = {0, 0};
  return r;
}

// Drops the last UTF-8 character.
void PopCharacter(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    // Continuation bytes look like 10xxxxxx, so removal goes on until a lead or ASCII byte is
    // gone. For the bytes C3 A9, A9 & C0 is 80 and the loop continues; C3 & C0 is C0 and it stops.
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
  // Only the panel is switched off, matching open_ = false; the component sits on the root, which
  // stays active so that Update can still see the opening key.
  panel->SetActive(false);
  instance_ = &console;
  // Must follow the wiring above, since Refresh does nothing until both texts are set.
  console.Print("Developer console: type a command and press Enter; ` closes it.");
  return console;
}

void DeveloperConsole::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void DeveloperConsole::SetOpen(bool open) {
  // A repeated request returns here, so input capture changes only when the state does.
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
    // Whatever else was typed in the toggling frame is not passed to Type.
    return;
  }
  if (!open_) return;
  // Every step of typing in order: fast typing and a held Backspace are not lost.
  for (const TypedInput& step : Input::typed()) Type(step);
  float wheel = Input::rawScroll();
  // Rounded to whole lines: 0.5 gives 1.5 and scrolls 2, while 0.1 gives 0.3 and scrolls none.
  if (wheel != 0.0f) Scroll(static_cast<int>(std::lround(wheel * kWheelLines)));
  Refresh();
}

void DeveloperConsole::Type(const TypedInput& step) {
  // One less than the window, 13 of 14 lines, so a page step keeps one line in common with the
  // previous view.
  const int page = static_cast<int>(kShownLines) - 1;
  switch (step.key) {
    case KeyCode::None:
      for (char c : step.text)
        if (c != '`' && c != '\n' && c != '\r') input_ += c;
      break;
    case KeyCode::Backspace: PopCharacter(input_); break;
    case KeyCode::Return:
      // Submit copies the line before it is cleared. The view then returns to the newest output,
      // even for an empty line that Submit ignores.
      Submit(input_);
      input_.clear();
      scroll_ = 0;
      break;
    case KeyCode::UpArrow:
      if (recall_.empty()) break;
      // After a Submit the index is one past the newest entry: with three entries, Up goes 3, 2,
      // 1, 0 and wraps to 2. Recalling replaces the line being typed without keeping it.
      recallIndex_ = recallIndex_ == 0 ? recall_.size() - 1 : recallIndex_ - 1;
      input_ = recall_[recallIndex_];
      break;
    case KeyCode::DownArrow:
      if (recall_.empty()) break;
      recallIndex_ = recallIndex_ + 1 >= recall_.size() ? 0 : recallIndex_ + 1;
      input_ = recall_[recallIndex_];
      break;
    case KeyCode::PageUp: Scroll(page); break;
    case KeyCode::PageDown: Scroll(-page); break;
    default: break;
  }
}

void DeveloperConsole::Scroll(int lines) {
  const size_t most = lines_.size() > kShownLines ? lines_.size() - kShownLines : 0;
  // Signed arithmetic lets a negative step go below zero and be clamped instead of wrapping. With
  // 20 lines the limit is 6, so 5 + 13 becomes 6 and 5 - 13 becomes 0.
  long long to = static_cast<long long>(scroll_) + lines;
  scroll_ = static_cast<size_t>(std::clamp<long long>(to, 0, static_cast<long long>(most)));
}

std::vector<std::string> DeveloperConsole::shownLines() const {
  // With 100 lines and scroll_ at 10, end is 90 and begin is 76. With fewer than 14 lines left,
  // begin stays 0.
  size_t end = lines_.size() - std::min(scroll_, lines_.size());
  size_t begin = end > kShownLines ? end - kShownLines : 0;
  return {lines_.begin() + static_cast<std::ptrdiff_t>(begin), lines_.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Leaves input_ alone, so a line submitted from code does not disturb what is being typed.
void DeveloperConsole::Submit(const std::string& line) {
  if (line.empty()) return;
  Print("> " + line);
  recall_.push_back(line);
  recallIndex_ = recall_.size();
  pending_.push_back(line);
}

void DeveloperConsole::RunPending() {
  DeveloperConsole* self = instance_;
  if (!self || self->pending_.empty()) return;
  std::vector<std::string> lines;
  // Taking the queue first means that lines submitted by a running command wait for a later call,
  // and a nested RunPending does not execute this batch again.
  lines.swap(self->pending_);
  for (const std::string& line : lines) {
    ConsoleResult r = self->console_.Execute(line);
    // `self` may be dangling here, so it is compared and not dereferenced; the remaining lines of
    // the batch are dropped.
    if (instance_ != self) return;  // a command destroyed the console
    for (const auto& out : r.output) self->Print(out);
    // An error is shown, but never ends the game.
    if (!r.ok() && !r.error.empty()) self->Print("! " + r.error);
  }
}

void DeveloperConsole::Print(const std::string& line) {
  lines_.push_back(line);
  // Scrolled back, the view stays on the lines being read.
  if (scroll_ > 0) ++scroll_;
  while (lines_.size() > kKeptLines) lines_.pop_front();
  // A zero step only clamps again after trimming. With 1000 lines kept and scroll_ at the limit of
  // 986, a new line raises it to 987 and this brings it back.
  Scroll(0);
  Refresh();
}

void DeveloperConsole::Refresh() {
  if (!outputText_ || !inputText_) return;
  std::string all;
  for (const auto& l : shownLines()) {
    if (!all.empty()) all += '\n';
    all += l;
  }
  outputText_->SetText(all);
  // The trailing underscore is the text cursor and is not part of input_.
  std::string prompt = "> " + input_ + "_";
  if (scroll_ > 0) prompt += fmt::format("    [{} lines back; PageDown for newer]", scroll_);
  inputText_->SetText(prompt);
}

}  // namespace engine
