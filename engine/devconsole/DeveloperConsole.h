// DeveloperConsole: the in-game overlay of the console language. The backquote key opens and
// closes it; typed lines run through the same Console as headless scripts. Lines run between
// frames (RunPending), so that `frames N` typed in the game drives the real frame loop.
// While open it has the keyboard and mouse to itself; its output keeps a scrollback that
// PageUp/PageDown and the wheel move through.
#pragma once

#include "engine/console/Console.h"
#include "engine/core/Component.h"
#include "engine/core/Input.h"

#include <deque>
#include <string>
#include <vector>

namespace engine {

namespace ui {
class Text;
}
class GameObject;

class DeveloperConsole : public Behaviour {
 public:
  // Makes the persistent overlay object (once).
  static DeveloperConsole& Create();
  // Runs the lines typed since the last call; the frame loop calls it after each frame.
  static void RunPending();

  bool isOpen() const { return open_; }
  void SetOpen(bool open);
  // Queues a line as if typed and entered.
  void Submit(const std::string& line);
  const std::deque<std::string>& history() const { return lines_; }
  // The line being typed, and the output lines on show (oldest first).
  const std::string& line() const { return input_; }
  std::vector<std::string> shownLines() const;

  static constexpr size_t kShownLines = 14;
  static constexpr size_t kKeptLines = 1000;
  static constexpr int kWheelLines = 3;

  void Update() override;
  void OnDestroy() override;

 private:
  void Print(const std::string& line);
  void Refresh();
  void Type(const TypedInput& step);
  void Scroll(int lines);

  static inline DeveloperConsole* instance_ = nullptr;
  Console console_;
  bool open_ = false;
  std::string input_;
  std::vector<std::string> pending_;
  std::vector<std::string> recall_;
  size_t recallIndex_ = 0;
  std::deque<std::string> lines_;
  size_t scroll_ = 0;  // lines scrolled back from the newest
  Ref<GameObject> panel_;
  Ref<ui::Text> outputText_;
  Ref<ui::Text> inputText_;
};

}  // namespace engine
