// Benchmarks of the audio module: building the game's whole set of sounds from their recipes
// (what a first run pays, on the library's workers, before it can play them), each sound alone,
// reading the recipes (what a scene load pays on the frame thread), reading the sounds back from
// the disk cache (what a later run pays), and the audio step of a frame with many playing
// sources on the null device, flat or positional.
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/Synth.h"
#include "engine/audio/SynthRecipe.h"
#include "engine/backend/null/NullAudio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/scene/CoreTypes.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kSounds[] = {"BGM", "IntroDay",      "Key",     "Enter",  "Wrong",   "Answered", "Win",
                               "End", "TowardsPlayer", "Anomaly", "Glitch", "Sponsor", "Footstep", "Chime"};

std::string ReadRecipe(const std::string& name) {
  std::ifstream in(engine::AudioClipLibrary::RecipePath(name));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads and renders one recipe, past the cache.
int64_t Build(const std::string& name, const std::string& text) {
  engine::Result<engine::SynthRecipe> recipe = engine::SynthRecipe::ParseText(text, name);
  if (!recipe) return 0;
  return engine::Synth::Build(name, *recipe)->samplesPerChannel();
}

void BuildAllGameSounds(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> recipes;
  for (const char* name : kSounds) recipes.emplace_back(name, ReadRecipe(name));
  int64_t frames = 0;
  for (auto _ : state) {
    for (const auto& [name, text] : recipes) frames += Build(name, text);
  }
  // Seconds of sound made per second of work.
  state.counters["audio_s"] =
      benchmark::Counter(static_cast<double>(frames) / engine::AudioClip::kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BuildAllGameSounds)->Unit(benchmark::kMillisecond);

void BuildOneSound(benchmark::State& state, const char* name) {
  const std::string text = ReadRecipe(name);
  for (auto _ : state) benchmark::DoNotOptimize(Build(name, text));
}
#define CRIBSHEET_SOUND_BENCH(N) BENCHMARK_CAPTURE(BuildOneSound, N, #N)->Unit(benchmark::kMillisecond)
CRIBSHEET_SOUND_BENCH(BGM);
CRIBSHEET_SOUND_BENCH(End);
CRIBSHEET_SOUND_BENCH(Sponsor);
CRIBSHEET_SOUND_BENCH(Anomaly);
CRIBSHEET_SOUND_BENCH(Glitch);
CRIBSHEET_SOUND_BENCH(Key);

// What a scene load pays on the frame thread for the game's sounds: reading and checking each
// recipe, which gives its length; the samples are made elsewhere.
void ReadAllGameSoundRecipes(benchmark::State& state) {
  auto& library = engine::AudioClipLibrary::Get();
  int64_t frames = 0;
  for (auto _ : state) {
    library.Clear();
    for (const char* name : kSounds)
      if (auto clip = library.Load(name)) frames += clip->samplesPerChannel();
  }
  library.Clear();
  benchmark::DoNotOptimize(frames);
}
BENCHMARK(ReadAllGameSoundRecipes)->Unit(benchmark::kMicrosecond);

// What a start with a warm cache pays, on the workers, for all of the game's sounds: each read
// whole from the disk cache and checked.
void ReadAllGameSoundsFromTheCache(benchmark::State& state) {
  auto& library = engine::AudioClipLibrary::Get();
  const std::string previous = engine::AudioClipLibrary::CacheFolder();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("cribsheet-bench-clips-" + std::to_string(::getpid()));
  engine::AudioClipLibrary::SetCacheFolder(folder.string());
  library.Clear();
  for (const char* name : kSounds)
    if (auto clip = library.Load(name)) (void)clip->data();  // made once, and cached
  const engine::AudioClipLibrary::Stats before = library.stats();
  int64_t frames = 0;
  for (auto _ : state) {
    library.Clear();
    for (const char* name : kSounds)
      if (auto clip = library.Load(name)) frames += static_cast<int64_t>(clip->data().size()) / 2;
  }
  if (library.stats().synthesised != before.synthesised) state.SkipWithError("a sound was made again rather than read");
  state.counters["audio_s"] =
      benchmark::Counter(static_cast<double>(frames) / engine::AudioClip::kSampleRate, benchmark::Counter::kIsRate);
  library.Clear();
  engine::AudioClipLibrary::SetCacheFolder(previous);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(ReadAllGameSoundsFromTheCache)->Unit(benchmark::kMillisecond);

void AudioStepWithPlayingSources(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::Engine e;
  e.SetFixedStep(1.0 / 60.0);
  engine::RegisterCoreTypes();
  engine::RegisterAudioTypes();
  e.GetSystem<engine::AudioSystem>().SetBackend(std::make_unique<engine::NullAudio>());
  engine::AudioClipLibrary::Get().Add(engine::AudioClip::FromFloat("BenchLoop", std::vector<float>(2 * 44100, 0.1f)));
  e.RegisterScene("B", [&](engine::Scene&) {});
  if (engine::Status loaded = e.LoadSceneNow("B"); !loaded) return state.SkipWithError(loaded.error().c_str());
  std::vector<engine::AudioSource*> sources;
  for (int i = 0; i < state.range(0); ++i) {
    auto& s = engine::GameObject::Create("S")->AddComponent<engine::AudioSource>();
    s.clip = "BenchLoop";
    s.loop = true;
    s.outputGroup = i % 2 ? "Music" : "Effects";
    s.Play();
  }
  for (auto _ : state) {
    e.Frame();
    benchmark::DoNotOptimize(e.GetSystem<engine::AudioSystem>().PlayingNames());
  }
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(AudioStepWithPlayingSources)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);

// The audio step alone with positional sources in a ring round a listener that walks and turns
// every step, so that every voice gets a new level and pan each time (the worst case).
void AudioStepWithPositionalSources(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::Engine e;
  e.SetFixedStep(1.0 / 60.0);
  engine::RegisterCoreTypes();
  engine::RegisterAudioTypes();
  auto& audio = e.GetSystem<engine::AudioSystem>();
  audio.SetBackend(std::make_unique<engine::NullAudio>());
  engine::AudioClipLibrary::Get().Add(engine::AudioClip::FromFloat("BenchLoop", std::vector<float>(2 * 44100, 0.1f)));
  e.RegisterScene("B", [&](engine::Scene&) {});
  if (engine::Status loaded = e.LoadSceneNow("B"); !loaded) return state.SkipWithError(loaded.error().c_str());
  engine::GameObject* ears = engine::GameObject::Create("Ears");
  ears->AddComponent<engine::AudioListener>();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    auto& s = engine::GameObject::Create("S")->AddComponent<engine::AudioSource>();
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    s.transform().SetPosition(engine::Vector3(std::cos(angle), 0.0f, std::sin(angle)) * (2.0f + static_cast<float>(i % 16)));
    s.clip = "BenchLoop";
    s.loop = true;
    s.spatialBlend = 1.0f;
    s.Play();
  }
  float t = 0.0f;
  for (auto _ : state) {
    t += 1.0f;
    ears->transform().SetPosition(engine::Vector3(std::sin(t * 0.01f), 0.0f, 0.0f));
    ears->transform().SetEulerAngles(engine::Vector3(0.0f, t, 0.0f));
    audio.LateUpdate();
  }
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK(AudioStepWithPositionalSources)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
