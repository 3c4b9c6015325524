// Registers the audio module's component types with the type registry: AudioSource,
// AudioListener, and the class-wide "AudioMixer" values masterVolume, musicVolume and effectsVolume for the console.
#include "engine/audio/AudioTypes.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

#include <functional>

namespace engine {

namespace {

// The groups live in the running engine's AudioSystem; without an engine they read as 1.
std::function<float()> GroupVolume(AudioMixerGroup& (AudioSystem::*group)()) {
  return [group] {
    Engine* e = Engine::TryInstance();
    return e ? (e->GetSystem<AudioSystem>().*group)().volume() : 1.0f;
  };
}
std::function<void(float)> SetGroupVolume(AudioMixerGroup& (AudioSystem::*group)()) {
  return [group](float v) {
    if (Engine* e = Engine::TryInstance()) (e->GetSystem<AudioSystem>().*group)().SetVolume(v);
  };
}

}  // namespace

void RegisterAudioTypes() {
  auto& registry = TypeRegistry::Get();
  registry.Register<AudioSource, Behaviour>("AudioSource");
  registry.Register<AudioListener, Behaviour>("AudioListener");
  if (registry.Find("AudioMixer")) return;
  StaticsBuilder(registry.RegisterStatics("AudioMixer"))
      .StaticProperty<float>("masterVolume", GroupVolume(&AudioSystem::master), SetGroupVolume(&AudioSystem::master))
      .StaticProperty<float>("musicVolume", GroupVolume(&AudioSystem::music), SetGroupVolume(&AudioSystem::music))
      .StaticProperty<float>("effectsVolume", GroupVolume(&AudioSystem::effects), SetGroupVolume(&AudioSystem::effects));
}

}  // namespace engine
