// SdlAudio on SDL's "disk" driver, which writes the mixed output to a file: sources played
// through the engine reach the output, and pause, stop, silence and panning do too.
#include "support/EngineFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/backend/sdl/SdlAudio.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <numbers>
#include <thread>
#include <vector>

using namespace engine;

namespace {

std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds) {
  const auto frames = static_cast<size_t>(seconds * AudioClip::kSampleRate);
  std::vector<float> stereo(frames * 2);
  for (size_t i = 0; i < frames; ++i)
    stereo[2 * i] = stereo[2 * i + 1] =
        0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 44100.0));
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
    EXPECT_TRUE(engine.LoadSceneNow("Disk")) << engine.lastLoadError();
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
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
  }

  // RMS of the left and of the right channel over the same span (frames are left, right).
  std::pair<double, double> SideRms(uintmax_t from, uintmax_t bytes) const {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from & ~uintmax_t{3}));
    std::vector<int16_t> samples(bytes / 2);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    double sums[2] = {0.0, 0.0};
    for (size_t i = 0; i < samples.size(); ++i) sums[i % 2] += (samples[i] / 32768.0) * (samples[i] / 32768.0);
    const double n = static_cast<double>(samples.size() / 2);
    return {n > 0 ? std::sqrt(sums[0] / n) : 0.0, n > 0 ? std::sqrt(sums[1] / n) : 0.0};
  }

  std::filesystem::path file;
};

// After a change, skip what the mixer had already queued (a few buffers) before measuring.
constexpr uintmax_t kSettle = 32 * 1024;
constexpr uintmax_t kSpan = 128 * 1024;

TEST_F(SdlAudioDisk, SourcesReachTheOutputAndSilenceIsWrittenOtherwise) {
  auto device = CreateSdlAudioBackend();
  ASSERT_EQ(device->name(), "SDL_mixer");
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
  auto device = CreateSdlAudioBackend();
  EXPECT_EQ(device->name(), "null");
  EXPECT_TRUE(device->isOpen());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound device"));
}

// A device that does not open leaves SDL's audio started (its quit would wait on the driver);
// the next open starts afresh, on the driver asked for then.
TEST_F(SdlAudioDisk, AfterADeviceThatDidNotOpenTheNextOpenPlays) {
  ::setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/cribsheet-disk-audio.raw", 1);
  {
    LogCapture log;
    EXPECT_EQ(CreateSdlAudioBackend()->name(), "null");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sound device"));
  }
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  auto device = CreateSdlAudioBackend();
  ASSERT_EQ(device->name(), "SDL_mixer");
  engine.GetSystem<AudioSystem>().SetBackend(std::move(device));
  AudioClipLibrary::Get().Add(Tone("AfterFailTone", 0.5));
  auto& source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  source.clip = "AfterFailTone";
  source.loop = true;
  source.Play();
  const uintmax_t at = Pump(kSettle + kSpan);
  EXPECT_NEAR(Rms(at + kSettle, kSpan), 0.25 / std::sqrt(2.0), 0.02);
}

TEST_F(SdlAudioDisk, APositionalSourceIsPannedInTheOutput) {
  auto device = CreateSdlAudioBackend();
  ASSERT_EQ(device->name(), "SDL_mixer");
  engine.GetSystem<AudioSystem>().SetBackend(std::move(device));
  AudioClipLibrary::Get().Add(Tone("DiskTone", 0.5));
  LogCapture log;

  GameObject::Create("Ears")->AddComponent<AudioListener>();
  auto& source = GameObject::Create("Teacher")->AddComponent<AudioSource>();
  source.clip = "DiskTone";
  source.loop = true;
  source.spatialBlend = 1.0f;
  source.minDistance = 5.0f;  // full level at 5 m, so only the pan changes
  const double full = 0.25 / std::sqrt(2.0);

  struct Step {
    const char* where;
    Vector3 at;
    double left, right;
  };
  const Step steps[] = {
      {"hard right", {5, 0, 0}, 0.0, full},
      {"hard left", {-5, 0, 0}, full, 0.0},
      {"straight ahead: centred, the effect off", {0, 0, 5}, full, full},
      {"half right", {3, 0, 4}, full * std::numbers::sqrt2 * std::cos(1.6 * std::numbers::pi / 4.0), full},
  };
  source.transform().SetPosition(steps[0].at);
  source.Play();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.where);
    source.transform().SetPosition(step.at);
    const uintmax_t at = Pump(kSettle + kSpan);
    const auto [left, right] = SideRms(at + kSettle, kSpan);
    EXPECT_NEAR(left, step.left, 0.01);
    EXPECT_NEAR(right, step.right, 0.01);
  }

  // Panned away when its voice is given back: a 2D source on the same channel plays centred.
  source.transform().SetPosition(steps[0].at);
  Pump(kSettle);
  const VoiceId channel = source.voice();
  source.gameObject().SetActive(false);
  auto& flat = GameObject::Create("Radio")->AddComponent<AudioSource>();
  flat.clip = "DiskTone";
  flat.loop = true;
  flat.Play();
  EXPECT_EQ(flat.voice(), channel);
  const uintmax_t at = Pump(kSettle + kSpan);
  const auto [left, right] = SideRms(at + kSettle, kSpan);
  EXPECT_NEAR(left, full, 0.01);
  EXPECT_NEAR(right, full, 0.01);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// A clip whose samples are held back until the test lets them be made: 0.1 s of tone, then
// 0.9 s of silence, so that a clip joined anywhere but at its start is never heard.
struct GatedClip {
  static constexpr double kToneSeconds = 0.1;
  std::promise<void> gate;
  std::shared_ptr<AudioClip> clip;
  explicit GatedClip(const std::string& name) {
    const int64_t frames = AudioClip::kSampleRate;
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2, 0);
    const auto tone = Tone("ToneOnly", kToneSeconds);
    std::copy(tone->data().begin(), tone->data().end(), samples.begin());
    std::shared_future<void> open = gate.get_future().share();
    clip = std::make_shared<AudioClip>(name, frames,
                                       [open, samples](const std::stop_token& stop) -> std::optional<std::vector<int16_t>> {
                                         while (open.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                                           if (stop.stop_requested()) return std::nullopt;
                                         return samples;
                                       });
  }
};

TEST_F(SdlAudioDisk, AClipPlayedBeforeItIsMadeStartsFromItsBeginningOnceMade) {
  auto device = CreateSdlAudioBackend();
  ASSERT_EQ(device->name(), "SDL_mixer");
  engine.GetSystem<AudioSystem>().SetBackend(std::move(device));
  constexpr uintmax_t kBytesPerSecond = AudioClip::kSampleRate * 4;
  // Seconds of the output in [from, from + bytes) that carry the tone (counted in 10 ms pieces).
  auto toneSeconds = [&](uintmax_t from, uintmax_t bytes) {
    constexpr uintmax_t piece = kBytesPerSecond / 100;
    double seconds = 0.0;
    for (uintmax_t at = from & ~uintmax_t{3}; at + piece <= from + bytes; at += piece)
      if (Rms(at, piece) > 0.1) seconds += 0.01;
    return seconds;
  };
  struct Case {
    const char* what;
    std::function<void(AudioSource&)> whileWaiting, onceMade;
    bool heard;
  };
  const Case cases[] = {
      {"played, then made", [](AudioSource&) {}, [](AudioSource&) {}, true},
      {"paused while it waits, resumed once made", [](AudioSource& s) { s.Pause(); }, [](AudioSource& s) { s.UnPause(); }, true},
      {"stopped while it waits", [](AudioSource& s) { s.Stop(); }, [](AudioSource&) {}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GatedClip gated("DiskLate" + std::to_string(n++));
    AudioClipLibrary::Get().Add(gated.clip);
    auto& source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source.clip = gated.clip->name();

    source.Play();
    EXPECT_TRUE(source.isPlaying()) << "waiting for its samples counts as playing";
    c.whileWaiting(source);
    const bool playing = source.isPlaying();
    // Longer than the tone, so that a clip joined where the time has got to would miss it.
    uintmax_t at = Pump(kBytesPerSecond / 2);
    EXPECT_EQ(source.isPlaying(), playing);
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_EQ(Rms(at, kBytesPerSecond / 2), 0.0) << "nothing is heard before the samples are made";

    gated.gate.set_value();
    AudioClipLibrary::Get().WaitForBuilds();
    ASSERT_TRUE(gated.clip->isReady());
    at = Pump(kSettle + kBytesPerSecond / 4);
    EXPECT_EQ(source.isPlaying(), playing);
    c.onceMade(source);
    const uintmax_t from = Pump(kSettle + kBytesPerSecond * 3 / 2);
    const double heard = toneSeconds(at, from - at + kSettle + kBytesPerSecond * 3 / 2);
    if (c.heard) {
      EXPECT_NEAR(heard, GatedClip::kToneSeconds, 0.03) << "the whole tone at the clip's start is heard";
      EXPECT_FALSE(source.isPlaying()) << "and the clip then ends";
    } else {
      EXPECT_EQ(heard, 0.0);
      EXPECT_FALSE(source.isPlaying());
    }
    GameObject::Destroy(&source.gameObject());
    engine.Frame();
  }
}

}  // namespace
