// Sound: one named entry of the sound manager, with its clip, volume, loop flag and group.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ReflectFwd.h"

#include <string>

namespace game {

struct Sound {
  std::string name;
  // The clip's recipe name (assets/sounds/<audioClip>.json).
  std::string audioClip;
  float volume = 1;
  bool loop = false;
  // True: the music group; false: the effects group.
  bool BGMType = false;
  // Made by the manager at start; never set in the scene.
  engine::Ref<engine::AudioSource> source;

  static void Reflect(engine::RecordBuilder<Sound>& r);
};

}  // namespace game
