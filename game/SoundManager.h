// SoundManager: plays every sound and piece of music by name. The first manager survives
// scene loads; the copy each scene carries removes its whole object as it wakes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"
#include "game/Sound.h"

#include <string>
#include <vector>

namespace game {

class SoundManager : public engine::Behaviour {
 public:
  // Mixer group names for effects and for music.
  std::string audioMixer = "Effects";
  std::string audioMixerBGM = "Music";
  std::vector<Sound> sounds;
  // The surviving manager.
  static inline engine::Ref<SoundManager> instance;

  // The manager in the loaded scenes now (callers look it up at each call); null when none.
  [[nodiscard]] static SoundManager* InScene();
  // The same lookup, then Play, Stop or Pause; nothing happens without a manager.
  static void PlayInScene(const std::string& name);
  static void StopInScene(const std::string& name);
  static void PauseInScene(const std::string& name);

  // Tells SoundCues what it started. "Anomaly" and "TowardsPlayer" are capped and faded in
  // while the player's settings soften jump scares.
  void Play(const std::string& name);
  void Stop(const std::string& name);
  void Pause(const std::string& name);
  // Plays the clip once more, layered, unless the sound is playing now.
  void PlayOnce(const std::string& name);

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<SoundManager>& t);

 private:
  [[nodiscard]] Sound* Lookup(const std::string& name);
};

}  // namespace game
