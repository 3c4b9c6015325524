// AudioSystem: the device, the mixer groups, the listener and the per-frame upkeep of the sources.
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

AudioSystem::AudioSystem() {
  groups_.push_back(std::make_unique<AudioMixerGroup>("Master", nullptr));
  groups_.push_back(std::make_unique<AudioMixerGroup>("Music", groups_[0].get()));
  groups_.push_back(std::make_unique<AudioMixerGroup>("Effects", groups_[0].get()));
}

AudioSystem::~AudioSystem() {
  // Sources normally leave in OnDisable first; any still here must not reach back into us.
  for (AudioSource* s : sources_) {
    s->ReleaseVoices();
    s->system_ = nullptr;
  }
  sources_.clear();
  for (AudioListener* l : listeners_) l->system_ = nullptr;
  listeners_.clear();
  if (backend_) backend_->Close();
  // Nothing is left to play what the workers are making.
  AudioClipLibrary::Get().StopBuilds();
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (backend_) {
    for (AudioSource* s : sources_) s->ReleaseVoices();
    backend_->Close();
  }
  backend_ = std::move(backend);
  if (backend_ && !backend_->isOpen()) {
    if (Status opened = backend_->Open(); !opened) {
      Log::Warning("audio: the {} device did not open ({}); sources stay silent", backend_->name(), opened.error());
      backend_.reset();
      return;
    }
  }
  if (backend_) Log::Info("audio: using the {} device", backend_->name());
}

AudioMixerGroup* AudioSystem::FindGroup(std::string_view name) const {
  for (const auto& g : groups_)
    if (g->name() == name) return g.get();
  return nullptr;
}

void AudioSystem::PreUpdate() {
  // The time since the last frame passed before this frame's Updates, whose Play calls start
  // voices at this frame's moment.
  if (backend_) backend_->Advance(Time::unscaledDeltaTime);
}

void AudioSystem::LateUpdate() {
  if (!backend_) return;
  // The listener is looked for once a step, and only when some source is positional: without
  // an AudioListener that means a walk of the scene for the tagged camera.
  std::optional<AudioListenerPose> ear;
  if (std::any_of(sources_.begin(), sources_.end(), [](const AudioSource* s) { return s->SpatialBlend() > 0.0f; }))
    ear = ListenerPose();
  // A source's Refresh never registers or removes sources, so the list is stable here.
  for (AudioSource* s : sources_) s->Refresh(ear ? &*ear : nullptr);
}

Transform* AudioSystem::ListenerTransform() const {
  if (AudioListener* l = listener()) return &l->transform();
  GameObject* camera = GameObject::FindWithTag("MainCamera");
  return camera ? &camera->transform() : nullptr;
}

std::optional<AudioListenerPose> AudioSystem::ListenerPose() const {
  const Transform* t = ListenerTransform();
  if (!t) return std::nullopt;
  return AudioListenerPose{t->position(), t->rotation()};
}

void AudioSystem::OnSceneLoaded(Scene&) {
  const bool prepare = backend_ && backend_->needsSamples();
  for (AudioSource* s : sources_) {
    if (s->clip.empty()) continue;
    std::shared_ptr<const AudioClip> clip = s->ResolveClip();
    if (prepare) AudioClipLibrary::Get().Prepare(std::move(clip));
  }
}

std::vector<std::string> AudioSystem::PlayingNames() const {
  std::vector<std::string> names;
  for (const AudioSource* s : sources_) s->CollectPlayingNames(names);
  return names;
}

void AudioSystem::Register(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) { std::erase(sources_, &source); }

void AudioSystem::Register(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void AudioSystem::Unregister(AudioListener& listener) { std::erase(listeners_, &listener); }

}  // namespace engine
