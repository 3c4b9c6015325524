// SoundCues: a short list of listeners, called in the order they came.
#include "game/SoundCues.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace game {
namespace {

struct Listeners {
  std::vector<std::pair<int, SoundCues::Listener>> list;
  int next = 1;
};
Listeners& All() {
  static Listeners listeners;
  return listeners;
}

}  // namespace

int SoundCues::Listen(Listener listener) {
  Listeners& all = All();
  const int handle = all.next++;
  all.list.emplace_back(handle, std::move(listener));
  return handle;
}

void SoundCues::Unlisten(int handle) {
  std::erase_if(All().list, [handle](const auto& entry) { return entry.first == handle; });
}

void SoundCues::Tell(const SoundCue& cue) {
  // Called through copies, so that a listener that goes as it is told is not freed under itself.
  const std::vector<std::pair<int, Listener>> listeners = All().list;
  for (const auto& [handle, listener] : listeners) {
    const auto& now = All().list;
    if (std::any_of(now.begin(), now.end(), [h = handle](const auto& entry) { return entry.first == h; })) listener(cue);
  }
}

}  // namespace game
