// AudioClip: sample storage, conversion from floats and WAV output for listening to recipes.
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioClipLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples) : name_(std::move(name)), samples_(std::move(samples)) {
  if (samples_.size() % kChannels) samples_.pop_back();
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, const std::vector<float>& stereo) {
  std::vector<int16_t> samples(stereo.size());
  for (size_t i = 0; i < stereo.size(); ++i) {
    const float v = std::clamp(stereo[i], -1.0f, 1.0f) * 32767.0f;
    samples[i] = static_cast<int16_t>(v < 0.0f ? v - 0.5f : v + 0.5f);
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& name) { return AudioClipLibrary::Get().Load(name); }

float AudioClip::Peak() const {
  int peak = 0;
  for (int16_t s : samples_) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return static_cast<float>(peak) / 32767.0f;
}

Status AudioClip::WriteWav(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Status::Fail("cannot write " + path + ": " + std::strerror(errno));
  auto u32 = [&](uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const uint32_t bytes = static_cast<uint32_t>(samples_.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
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
  for (int16_t s : samples_) u16(static_cast<uint16_t>(s));
  bool ok = std::ferror(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return Status::Fail("cannot write " + path);
  return {};
}

}  // namespace engine
