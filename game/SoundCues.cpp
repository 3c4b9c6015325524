// SoundCues: the listeners of the game's sounds.
#include "game/SoundCues.h"

#include "engine/core/Listeners.h"

#include <utility>

namespace game {
namespace {

engine::Listeners<SoundCue>& All() {
  static engine::Listeners<SoundCue> listeners;
  return listeners;
}

}  // namespace

int SoundCues::Listen(Listener listener) { return All().Add(std::move(listener)); }

void SoundCues::Unlisten(int handle) { All().Remove(handle); }

void SoundCues::Tell(const SoundCue& cue) { All().Call(cue); }

}  // namespace game
