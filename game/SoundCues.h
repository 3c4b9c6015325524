// SoundCues: tells whoever follows the game's sounds without taking part in the game (the
// captions) which sound has just started. The sound manager tells every named sound it plays,
// the teacher its footsteps; listeners must not play or stop sounds themselves.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>

namespace game {

struct SoundCue {
  // The sound's name as the game plays it ("TowardsPlayer", "Anomaly"...); the teacher's steps
  // are "Footsteps".
  std::string name;
  // What plays it, so that a listener can tell when it has ended.
  engine::Ref<engine::AudioSource> source;
};

class SoundCues {
 public:
  using Listener = std::function<void(const SoundCue&)>;

  // The name the teacher's footsteps are told by.
  static constexpr const char* kFootsteps = "Footsteps";

  // Returns a handle for Unlisten.
  [[nodiscard]] static int Listen(Listener listener);
  static void Unlisten(int handle);
  // Frame thread. A listener may unlisten itself as it is told.
  static void Tell(const SoundCue& cue);
};

}  // namespace game
