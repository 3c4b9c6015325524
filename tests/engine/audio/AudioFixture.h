// Test support for the audio module: an engine on 1/60 s steps with the null audio device
// installed, and clips made in code (a steady tone of a given length) that sources name.
#pragma once

#include "support/EngineFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/backend/null/NullAudio.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace audiotest {

// A quiet 440 Hz tone, `seconds` long, under `name`.
inline std::shared_ptr<engine::AudioClip> Tone(const std::string& name, double seconds) {
  const auto frames = static_cast<size_t>(std::llround(seconds * engine::AudioClip::kSampleRate));
  std::vector<float> stereo(frames * 2);
  for (size_t i = 0; i < frames; ++i)
    stereo[2 * i] = stereo[2 * i + 1] =
        0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 44100.0));
  return engine::AudioClip::FromFloat(name, stereo);
}

class AudioTest : public testsupport::EngineTest {
 protected:
  AudioTest() {
    engine::RegisterAudioTypes();
    auto device = std::make_unique<engine::NullAudio>();
    null = device.get();
    audio().SetBackend(std::move(device));
    engine::AudioClipLibrary::Get().Add(Tone("OneSecond", 1.0));
    engine::AudioClipLibrary::Get().Add(Tone("Blip", 0.25));
    engine.RegisterScene("Audio", [](engine::Scene&) {});
    EXPECT_TRUE(engine.LoadSceneNow("Audio")) << engine.lastLoadError();
  }

  engine::AudioSystem& audio() { return engine.GetSystem<engine::AudioSystem>(); }

  engine::AudioSource& MakeSource(const std::string& clip, const std::string& objectName = "Speaker") {
    auto& s = engine::GameObject::Create(objectName)->AddComponent<engine::AudioSource>();
    s.clip = clip;
    return s;
  }

  // The device's record of a source's own voice (null before its first Play).
  const engine::NullAudio::VoiceInfo* VoiceOf(const engine::AudioSource& s) const { return null->Voice(s.voice()); }

  engine::NullAudio* null = nullptr;
};

}  // namespace audiotest
