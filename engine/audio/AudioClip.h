// AudioClip: a finished piece of sound, 44.1 kHz stereo 16-bit frames, made once from a synth
// recipe (assets/sounds/<name>.json) or in code, then shared read-only by every voice playing it.
#pragma once

#include "engine/core/Status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // `samples` holds interleaved left/right pairs; an odd count drops the last value.
  AudioClip(std::string name, std::vector<int16_t> samples);
  // From interleaved stereo floats in -1..1 (values beyond are clipped).
  static std::shared_ptr<AudioClip> FromFloat(std::string name, const std::vector<float>& stereo);

  // The clip of assets/sounds/<name>.json, built on first use and cached (see AudioClipLibrary).
  // Null, with one warning naming the file and field, when the recipe is missing or broken.
  static std::shared_ptr<const AudioClip> Load(const std::string& name);

  const std::string& name() const { return name_; }
  int frequency() const { return kSampleRate; }
  int channels() const { return kChannels; }
  // Stereo frames (one left and one right value each).
  int64_t samplesPerChannel() const { return static_cast<int64_t>(samples_.size()) / kChannels; }
  float length() const { return static_cast<float>(samplesPerChannel()) / kSampleRate; }
  const std::vector<int16_t>& data() const { return samples_; }
  // Largest absolute sample value in 0..1.
  float Peak() const;

  // Writes a 16-bit stereo WAV file; fails with the reason when the file cannot be written.
  Status WriteWav(const std::string& path) const;

 private:
  std::string name_;
  std::vector<int16_t> samples_;
};

}  // namespace engine
