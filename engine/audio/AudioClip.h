// AudioClip: a piece of sound, 44.1 kHz stereo 16-bit frames, made from a synth recipe
// (assets/sounds/<name>.json) or in code, then shared read-only by every voice playing it.
//
// A clip made in code holds its samples from the start. A clip from a recipe knows its name and
// length at once, but its samples are made later, once: by a worker of AudioClipLibrary when a
// device that plays samples asks for them, or by the first caller of data(), whichever comes
// first. A device that only keeps time (NullAudio) never needs them, so they are never made.
#pragma once

#include "engine/core/Status.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // Makes the samples of a clip whose samples come later: exactly frames x kChannels values, or
  // nothing when `stop` asked it to give up (the clip then stays unbuilt until asked again).
  // Runs once per clip unless it gives up; on any thread, never on two at once.
  using Builder = std::function<std::optional<std::vector<int16_t>>(const std::stop_token& stop)>;

  // `samples` holds interleaved left/right pairs; an odd count drops the last value.
  AudioClip(std::string name, std::vector<int16_t> samples);
  // A clip of `frames` stereo frames whose samples `build` makes when they are first needed.
  AudioClip(std::string name, int64_t frames, Builder build);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // From interleaved stereo floats in -1..1 (values beyond are clipped).
  static std::shared_ptr<AudioClip> FromFloat(std::string name, const std::vector<float>& stereo);
  // Floats in -1..1 as 16-bit values (beyond is clipped), rounded to the nearest.
  [[nodiscard]] static std::vector<int16_t> ToSamples(const std::vector<float>& stereo);

  // The clip of assets/sounds/<name>.json, read on first use and cached (see AudioClipLibrary).
  // Null, with one warning naming the file and field, when the recipe is missing or broken.
  static std::shared_ptr<const AudioClip> Load(const std::string& name);

  const std::string& name() const { return name_; }
  int frequency() const { return kSampleRate; }
  int channels() const { return kChannels; }
  // Stereo frames (one left and one right value each), known before the samples are made.
  int64_t samplesPerChannel() const { return frames_; }
  float length() const { return static_cast<float>(frames_) / kSampleRate; }

  // True once the samples are made (always for a clip made in code). Any thread.
  [[nodiscard]] bool isReady() const { return ready_.load(std::memory_order_acquire); }
  // The samples. When they are not made yet this makes them on the calling thread, or waits
  // for the thread making them. Any thread.
  const std::vector<int16_t>& data() const;
  // Makes the samples unless they are made or another thread is making them; false when that
  // is so or `stop` cut the work short. The library's workers call this.
  bool BuildSamples(const std::stop_token& stop) const;

  // Largest absolute sample value in 0..1 (makes the samples first).
  [[nodiscard]] float Peak() const;

  // Writes a 16-bit stereo WAV file; fails with the reason when the file cannot be written.
  Status WriteWav(const std::string& path) const;

 private:
  enum class Stage { Waiting, Building, Ready };
  // Runs the builder with the lock released; the caller has claimed the build. Returns with the
  // lock held again and the stage Ready, or back to Waiting when the builder gave up.
  void RunBuilder(std::unique_lock<std::mutex>& lock, const std::stop_token& stop) const;

  std::string name_;
  int64_t frames_ = 0;
  // The rest is the samples and how they are made; written under mutex_, and ready_ is stored
  // last (release), so that a thread that sees it set reads samples_ without the lock.
  mutable std::mutex mutex_;
  mutable std::condition_variable built_;
  mutable Stage stage_ = Stage::Ready;
  mutable Builder builder_;
  mutable std::vector<int16_t> samples_;
  mutable std::atomic<bool> ready_{true};
};

}  // namespace engine
