// AudioListener: the ears of the scene, usually on the player's camera. Registered as
// "AudioListener" (no fields of its own beyond `enabled`). Positional sources are heard from
// the first enabled listener, in the order listeners were enabled; with none, from the object
// tagged "MainCamera"; with neither, every source plays flat (2D).
#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioListener : public Behaviour {
 public:
  AudioListener() = default;
  ~AudioListener() override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
};

}  // namespace engine
