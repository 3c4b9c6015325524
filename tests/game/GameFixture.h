// Test support for the game's components: an engine on 1/60 s steps with a fixed seed, the
// game's types registered, the silent audio device installed with short clips made in code,
// the class-wide values put back to their program-start values around every test, and input
// helpers that press keys and buttons as a player would.
#pragma once

#include "support/EngineFixture.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/null/NullAudio.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "game/GameTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gametest {

using engine::GameObject;
using engine::Json;
using engine::KeyCode;

// A silent clip of `seconds` under `name`; the null device only needs its length.
inline std::shared_ptr<engine::AudioClip> SilentClip(const std::string& name, double seconds) {
  const auto frames = static_cast<size_t>(seconds * engine::AudioClip::kSampleRate);
  return std::make_shared<engine::AudioClip>(name, std::vector<int16_t>(frames * 2, 0));
}

// The registry entry of a class-wide value ("PlayerMode", "canIAA"); null when unknown.
inline const engine::FieldInfo* StaticField(std::string_view type, std::string_view name) {
  const engine::TypeInfo* info = engine::TypeRegistry::Get().Find(type);
  return info ? info->FindStatic(name) : nullptr;
}

inline Json GetStatic(std::string_view type, std::string_view name) {
  const engine::FieldInfo* f = StaticField(type, name);
  if (!f) {
    ADD_FAILURE() << "no class-wide value " << type << "." << name;
    return nullptr;
  }
  return f->get(nullptr);
}

inline void SetStatic(std::string_view type, std::string_view name, const Json& value) {
  const engine::FieldInfo* f = StaticField(type, name);
  if (!f) {
    ADD_FAILURE() << "no class-wide value " << type << "." << name;
    return;
  }
  const engine::Status set = f->set(nullptr, value, engine::ValueContext{});
  if (!set) ADD_FAILURE() << type << "." << name << ": " << set.error();
}

using testsupport::FieldOf;

class GameTest : public testsupport::EngineTest {
 protected:
  GameTest() {
    game::RegisterGameTypes();
    engine::TypeRegistry::Get().ResetStatics();
    // The game's debug lines would drown the test output; warnings and errors still show.
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    auto device = std::make_unique<engine::NullAudio>();
    audioDevice = device.get();
    audio().SetBackend(std::move(device));
    auto& clips = engine::AudioClipLibrary::Get();
    clips.Add(SilentClip("gt.key", 0.2));
    clips.Add(SilentClip("gt.win", 1.5));
    clips.Add(SilentClip("gt.music", 10.0));
    clips.Add(SilentClip("gt.other", 10.0));
  }
  ~GameTest() override {
    // A test that ends the game (the exit dialog confirmed, a script's quit) must not end the
    // next one's frames before they run.
    engine::Application::ClearQuitRequest();
    engine::TypeRegistry::Get().ResetStatics();
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
  }

  engine::AudioSystem& audio() { return engine.GetSystem<engine::AudioSystem>(); }

  // Clip names of what plays now, as the console's `sounds` prints them.
  std::vector<std::string> Playing() { return audio().PlayingNames(); }
  bool IsPlaying(const std::string& clip) {
    for (const std::string& name : Playing())
      if (name == clip) return true;
    return false;
  }

  // A key goes down in the next frame and up in the one after it.
  void Tap(KeyCode key) {
    engine::Input::QueueKey(key, true);
    engine.Frame();
    engine::Input::QueueKey(key, false);
  }
  // The same for a mouse button (0 left, 1 right).
  void TapMouse(int button) {
    engine::Input::QueueMouseButton(button, true);
    engine.Frame();
    engine::Input::QueueMouseButton(button, false);
  }

  engine::NullAudio* audioDevice = nullptr;
};

}  // namespace gametest
