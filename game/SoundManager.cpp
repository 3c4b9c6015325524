// SoundManager: each entry gets its own audio source on the manager's object, so every named
// sound plays, pauses and stops on its own and keeps doing so across scene loads.
#include "game/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeBuilder.h"
#include "game/Settings.h"
#include "game/SoundCues.h"

#include <algorithm>

namespace game {

// Keeps one manager alive. A second one destroys its own object and returns before it adds
// sources, while the first takes the instance slot, outlives scene loads and gives each entry an
// AudioSource set up from the entry's fields.
void SoundManager::Awake() {
  if (instance && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  engine::GameObject::DontDestroyOnLoad(&gameObject());
  for (Sound& s : sounds) {
    s.source = &gameObject().AddComponent<engine::AudioSource>();
    s.source->clip = s.audioClip;
    s.source->volume = s.volume;
    s.source->loop = s.loop;
    s.source->outputGroup = s.BGMType ? audioMixerBGM : audioMixer;
  }
}

void SoundManager::OnDestroy() {
  // A duplicate also gets here after Awake destroys it, so the slot is emptied only by the manager
  // that holds it.
  if (instance == this) instance = nullptr;
}

SoundManager* SoundManager::InScene() { return engine::GameObject::FindObjectOfType<SoundManager>(); }

void SoundManager::PlayInScene(const std::string& name) {
  if (SoundManager* sounds = InScene()) sounds->Play(name);
}

void SoundManager::StopInScene(const std::string& name) {
  if (SoundManager* sounds = InScene()) sounds->Stop(name);
}

void SoundManager::PauseInScene(const std::string& name) {
  if (SoundManager* sounds = InScene()) sounds->Pause(name);
}

Sound* SoundManager::Lookup(const std::string& name) {
  // The first entry with the name wins. A match without a source yet, as before Awake, gives null
  // without the warning.
  for (Sound& s : sounds)
    if (s.name == name) return s.source ? &s : nullptr;
  engine::Log::Warning("Sound{} is not found!", name);
  return nullptr;
}

namespace {
// With "soften jump scares" on, the two sudden sounds come in gently and never at full level.
constexpr float kSoftenedLevel = 0.45f;
constexpr float kSoftenedFadeIn = 0.6f;
bool IsScare(const std::string& name) { return name == "Anomaly" || name == "TowardsPlayer"; }
}  // namespace

void SoundManager::Play(const std::string& name) {
  Sound* s = Lookup(name);
  if (!s) return;
  if (IsScare(name)) {
    // Read at each play, so a changed setting counts from the next scare on.
    const bool soften = SettingsStore::Current().softenScares;
    // Softened, a volume of 0.8 plays at 0.45 and one of 0.3 stays at 0.3. Unsoftened, the entry's
    // own level is written back, undoing an earlier cap.
    s->source->volume = soften ? std::min(s->volume, kSoftenedLevel) : s->volume;
    if (soften)
      s->source->PlayFadingIn(kSoftenedFadeIn);
    else
      s->source->Play();
  } else {
    s->source->Play();
  }
  SoundCues::Tell({name, s->source});
}

void SoundManager::Stop(const std::string& name) {
  if (Sound* s = Lookup(name)) s->source->Stop();
}

void SoundManager::Pause(const std::string& name) {
  if (Sound* s = Lookup(name)) s->source->Pause();
}

// Unlike Play, this neither softens scares nor tells SoundCues.
void SoundManager::PlayOnce(const std::string& name) {
  if (Sound* s = Lookup(name))
    if (!s->source->isPlaying()) s->source->PlayOneShot(s->audioClip, 1.0f);
}

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) {
  t.Field("audioMixer", &SoundManager::audioMixer)
      .Field("audioMixerBGM", &SoundManager::audioMixerBGM)
      .Field("sounds", &SoundManager::sounds)
      .Static("instance", &SoundManager::instance, false);
}

}  // namespace game
