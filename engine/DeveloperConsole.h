// DeveloperConsole: the in-game overlay of the console language. The backquote key opens and
// closes it; typed lines run through the same Console as headless scripts. Lines run between
// frames (RunPending), so that `frames N` typed in the game drives the real frame loop.
#pragma once

#include "engine/console/Console.h"
#include "engine/core/Component.h"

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

  void Update() override;
  void OnDestroy() override;

 private:
  void Print(const std::string& line);
  void Refresh();

  static inline DeveloperConsole* instance_ = nullptr;
  Console console_;
  bool open_ = false;
  std::string input_;
  std::vector<std::string> pending_;
  std::vector<std::string> recall_;
  size_t recallIndex_ = 0;
  std::deque<std::string> lines_;
  GameObject* panel_ = nullptr;
  ui::Text* outputText_ = nullptr;
  ui::Text* inputText_ = nullptr;
};

}  // namespace engine
