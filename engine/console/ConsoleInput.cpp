// ConsoleInput: counts frames down and runs what is due, in the order it was asked for.
#include "engine/console/ConsoleInput.h"

namespace engine {

void ConsoleInput::After(int frames, std::function<void()> action) {
  pending_.push_back({frames < 1 ? 1 : frames, std::move(action)});
}

void ConsoleInput::LateUpdate() {
  std::vector<std::function<void()>> due;
  for (Pending& p : pending_)
    if (--p.frames <= 0) due.push_back(std::move(p.action));
  std::erase_if(pending_, [](const Pending& p) { return p.frames <= 0; });
  // An action may ask for more (a click's next step).
  for (auto& a : due) a();
}

}  // namespace engine
