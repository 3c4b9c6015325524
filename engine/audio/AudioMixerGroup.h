// AudioMixerGroup: a named bus of the audio mixer with its own volume. Every AudioSource
// outputs to one group, named by its `outputGroup` string field (scene files and code give the
// name). The AudioSystem holds three: "Master", and "Music" and "Effects" which feed Master.
// A source with an empty or unknown group name plays through Master.
#pragma once

#include <string>

namespace engine {

class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, AudioMixerGroup* parent) : name_(std::move(name)), parent_(parent) {}

  const std::string& name() const { return name_; }
  AudioMixerGroup* parent() const { return parent_; }

  float volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  // This group's volume times those of the groups it feeds.
  float EffectiveVolume() const;

 private:
  std::string name_;
  AudioMixerGroup* parent_;
  float volume_ = 1.0f;
};

}  // namespace engine
