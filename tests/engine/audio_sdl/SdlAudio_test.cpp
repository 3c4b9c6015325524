// SdlAudio on SDL's "disk" driver, which writes the mixed output to a file: sources played
// through the engine reach the output, and pause, stop and silence do too.
#include "support/EngineFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/sdl/SdlAudio.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

using namespace engine;

namespace {

std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds) {
  const auto frames = static_cast<size_t>(seconds * AudioClip::kSampleRate);
  std::vector<float> stereo(frames * 2);
  for (size_t i = 0; i < frames; ++i)
    stereo[2 * i] = stereo[2 * i + 1] = 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / 44100.0));
  return AudioClip::FromFloat(name, stereo);
}

class SdlAudioDisk : public testsupport::EngineTest {
 protected:
  SdlAudioDisk() {
    RegisterAudioTypes();
    file = std::filesystem::temp_directory_path() / ("cribsheet-disk-audio-" + std::to_string(::getpid()) + ".raw");
    std::filesystem::remove(file);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // The driver sleeps this many milliseconds per 1024-frame buffer (23 ms of sound): output
    // runs about ten times faster than real time.
    ::setenv("SDL_DISKAUDIODELAY", "2", 1);
    engine.RegisterScene("Disk", [](Scene&) {});
    engine.LoadSceneNow("Disk");
  }
  ~SdlAudioDisk() override {
    engine.GetSystem<AudioSystem>().SetBackend(nullptr);
    std::filesystem::remove(file);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  uintmax_t Size() const {
    std::error_code ec;
    uintmax_t n = std::filesystem::file_size(file, ec);
    return ec ? 0 : n;
  }
  // Runs frames until the device has written `bytes` more, so the mixer has seen what we did.
  uintmax_t Pump(uintmax_t bytes) {
    const uintmax_t from = Size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Size() < from + bytes && std::chrono::steady_clock::now() < deadline) {
      engine.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(Size(), from + bytes) << "the disk driver stopped writing";
    return from;
  }
  // RMS of 16-bit samples of the output in [from, from + bytes).
  double Rms(uintmax_t from, uintmax_t bytes) const {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<int16_t> samples(bytes / 2);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    double sum = 0.0;
    for (int16_t s : samples) sum += (s / 32768.0) * (s / 32768.0);
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
  }

  std::filesystem::path file;
};

// After a change, skip what the mixer had already queued (a few buffers) before measuring.
constexpr uintmax_t kSettle = 32 * 1024;
constexpr uintmax_t kSpan = 128 * 1024;

TEST_F(SdlAudioDisk, SourcesReachTheOutputAndSilenceIsWrittenOtherwise) {
  std::string error;
  auto device = CreateSdlAudioBackend(error);
  ASSERT_EQ(device->name(), "SDL_mixer") << error;
  engine.GetSystem<AudioSystem>().SetBackend(std::move(device));
  AudioClipLibrary::Get().Add(Tone("DiskTone", 0.5));
  AudioClipLibrary::Get().Add(Tone("DiskBlip", 0.05));

  auto& source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  source.clip = "DiskTone";
  source.loop = true;

  uintmax_t at = Pump(kSpan);
  EXPECT_EQ(Rms(0, at + kSpan), 0.0) << "nothing plays yet";

  source.Play();
  at = Pump(kSettle + kSpan);
  EXPECT_NEAR(Rms(at + kSettle, kSpan), 0.25 / std::sqrt(2.0), 0.02);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_GT(source.time(), 0.0f);

  source.Pause();
  EXPECT_FALSE(source.isPlaying());
  const float heldAt = source.time();
  at = Pump(kSettle + kSpan);
  EXPECT_EQ(Rms(at + kSettle, kSpan), 0.0) << "paused";
  EXPECT_EQ(source.time(), heldAt);

  source.UnPause();
  EXPECT_TRUE(source.isPlaying());
  at = Pump(kSettle + kSpan);
  EXPECT_GT(Rms(at + kSettle, kSpan), 0.1) << "resumed";

  engine.GetSystem<AudioSystem>().music().SetVolume(0.5f);
  source.outputGroup = "Music";
  at = Pump(kSettle + kSpan);
  EXPECT_NEAR(Rms(at + kSettle, kSpan), 0.5 * 0.25 / std::sqrt(2.0), 0.02) << "half volume through Music";

  source.Stop();
  at = Pump(kSettle + kSpan);
  EXPECT_EQ(Rms(at + kSettle, kSpan), 0.0) << "stopped";

  // A clip that does not loop ends by itself, and the source notices.
  source.clip = "DiskBlip";
  source.loop = false;
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  Pump(kSettle + kSpan);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SdlAudioDisk, WithoutADeviceTheNullBackendStandsIn) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  std::string error;
  auto device = CreateSdlAudioBackend(error);
  EXPECT_EQ(device->name(), "null");
  EXPECT_TRUE(device->isOpen());
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound device"));
}

}  // namespace
