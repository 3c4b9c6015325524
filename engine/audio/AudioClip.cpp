// AudioClip: sample storage, samples made once on first need, conversion from floats and WAV
// output for listening to recipes.
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

// Holds a clip's 16-bit samples, either given at construction or made later by a builder. A
// deferred clip moves from Waiting through Building to Ready. Both data() and BuildSamples() claim
// the build under mutex_ and hand it to RunBuilder, which falls back to Waiting when the builder
// gives up or throws. Once Ready, the samples no longer change. Peak and WriteWav read through
// data(), so they too may run a build or wait for one.
AudioClip::AudioClip(std::string name, std::vector<int16_t> samples) : name_(std::move(name)), samples_(std::move(samples)) {
  if (samples_.size() % kChannels) samples_.pop_back();
  frames_ = static_cast<int64_t>(samples_.size()) / kChannels;
}

AudioClip::AudioClip(std::string name, int64_t frames, Builder build)
    : name_(std::move(name)), frames_(std::max<int64_t>(0, frames)), stage_(Stage::Waiting), builder_(std::move(build)) {
  ready_.store(false, std::memory_order_relaxed);
}

std::vector<int16_t> AudioClip::ToSamples(const std::vector<float>& stereo) {
  std::vector<int16_t> samples(stereo.size());
  for (size_t i = 0; i < stereo.size(); ++i) {
    const float v = std::clamp(stereo[i], -1.0f, 1.0f) * 32767.0f;
    // The cast cuts towards zero, so half a step away from zero is added first: 0.5 scales to
    // 16383.5 and becomes 16384, while -1 goes through -32767.5 to -32767.
    samples[i] = static_cast<int16_t>(v < 0.0f ? v - 0.5f : v + 0.5f);
  }
  return samples;
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, const std::vector<float>& stereo) {
  return std::make_shared<AudioClip>(std::move(name), ToSamples(stereo));
}

void AudioClip::RunBuilder(std::unique_lock<std::mutex>& lock, const std::stop_token& stop) const {
  std::optional<std::vector<int16_t>> made;
  // The builder may take long, so it runs unlocked. The stage is already Building, which makes
  // data() wait and BuildSamples return false instead of starting a second build.
  lock.unlock();
  try {
    made = builder_ ? builder_(stop) : std::vector<int16_t>();
  } catch (...) {
    // The stage goes back to Waiting before the exception leaves; otherwise threads waiting in
    // data() would sleep on a build that nobody is running.
    lock.lock();
    stage_ = Stage::Waiting;
    built_.notify_all();
    throw;
  }
  lock.lock();
  if (!made) {
    // Given up: whoever asks next makes them.
    stage_ = Stage::Waiting;
    built_.notify_all();
    return;
  }
  const auto expected = static_cast<size_t>(frames_) * kChannels;
  if (made->size() != expected) {
    // Devices read frames_ frames: never fewer samples than that.
    Log::Error("audio clip '{}': {} samples made where its length needs {}; cut or padded with silence", name_, made->size(),
               expected);
    made->resize(expected, 0);
  }
  samples_ = std::move(*made);
  builder_ = nullptr;  // what it held (the recipe) is not needed again
  stage_ = Stage::Ready;
  ready_.store(true, std::memory_order_release);
  built_.notify_all();
}

const std::vector<int16_t>& AudioClip::data() const {
  if (isReady()) return samples_;
  std::unique_lock lock(mutex_);
  // A loop, because waking up does not mean Ready: after a build that gave up or threw, the stage
  // is Waiting again and a woken thread claims the build itself.
  while (stage_ != Stage::Ready) {
    if (stage_ == Stage::Building) {
      built_.wait(lock);
      continue;
    }
    stage_ = Stage::Building;
    // A default token never asks for a stop, so this build is not cut short from outside.
    RunBuilder(lock, std::stop_token());
  }
  return samples_;
}

bool AudioClip::BuildSamples(const std::stop_token& stop) const {
  if (isReady()) return false;
  std::unique_lock lock(mutex_);
  if (stage_ != Stage::Waiting) return false;
  stage_ = Stage::Building;
  RunBuilder(lock, stop);
  return stage_ == Stage::Ready;
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& name) { return AudioClipLibrary::Get().Load(name); }

float AudioClip::Peak() const {
  int peak = 0;
  for (int16_t s : data()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return static_cast<float>(peak) / 32767.0f;
}

Status AudioClip::WriteWav(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Status::Fail("cannot write " + path + ": " + std::strerror(errno));
  // Bytes are written lowest first by hand, as WAV wants them, whatever the byte order of the
  // machine.
  auto u32 = [&](uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const std::vector<int16_t>& samples = data();
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size counts what follows it: 36 bytes of headers plus the samples. One second of
  // sound is 44100 x 2 x 2 = 176400 bytes, so 176436 is written.
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(kChannels);
  u32(kSampleRate);
  u32(kSampleRate * kChannels * 2);
  u16(kChannels * 2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  bool ok = std::ferror(f) == 0;
  // fclose comes first in the condition so that the file is closed even after an earlier error. It
  // also flushes the buffer, so a full disk may show up only here.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return Status::Fail("cannot write " + path);
  return {};
}

}  // namespace engine
