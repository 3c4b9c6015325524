// AudioSystem: the engine service behind every AudioSource. It owns the backend (the device),
// the mixer groups "Master", "Music" and "Effects", and the list of enabled sources. Each frame
// it moves the device's clock on before the Updates and, at the audio step (order 300, after
// navigation and animation), pushes sources' volumes to the device and retires ended one-shots.
//
// Until a backend is installed with SetBackend, sources stay silent and never play. The window
// backend installs SdlAudio; headless runs and tests install NullAudio.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/System.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioSource;

class AudioSystem : public System {
 public:
  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  int order() const override { return 300; }
  void PreUpdate() override;
  void LateUpdate() override;
  // Builds the clips the new scene's sources name, so that the first Play does not stall.
  void OnSceneLoaded(Scene& scene) override;

  // Replaces the device. Sources playing on the old one stop; it is closed and freed.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }

  AudioMixerGroup& master() { return *groups_[0]; }
  AudioMixerGroup& music() { return *groups_[1]; }
  AudioMixerGroup& effects() { return *groups_[2]; }
  // Null for an unknown name.
  AudioMixerGroup* FindGroup(std::string_view name) const;

  // Clip names of what is playing now, source by source in the order they were enabled (what
  // the console's `sounds` command prints).
  std::vector<std::string> PlayingNames() const;
  const std::vector<AudioSource*>& sources() const { return sources_; }

 private:
  friend class AudioSource;
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::vector<AudioSource*> sources_;
  bool warnedNoBackend_ = false;
};

}  // namespace engine
