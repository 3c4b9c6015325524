// AudioSource: play, pause and stop on a voice of the device, one-shots on voices of their own.
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("outputGroup", &AudioSource::outputGroup)
      .ReadOnly("isPlaying", &AudioSource::isPlaying)
      .ReadOnly("time", &AudioSource::time)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
}

AudioSource::~AudioSource() {
  // An object freed without OnDisable (never live, say) still gives its voices back.
  if (system_) {
    ReleaseVoices();
    system_->Unregister(*this);
  }
}

void AudioSource::Awake() {
  if (!clip.empty()) ResolveClip();
}

void AudioSource::OnEnable() {
  system_ = &Engine::Instance().GetSystem<AudioSystem>();
  system_->Register(*this);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  if (!system_) return;
  ReleaseVoices();
  system_->Unregister(*this);
  system_ = nullptr;
}

std::shared_ptr<const AudioClip> AudioSource::ResolveClip() {
  if (!loaded_ || loadedName_ != clip) {
    clip_ = clip.empty() ? nullptr : AudioClip::Load(clip);
    loadedName_ = clip;
    loaded_ = true;
  }
  return clip_;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> value) {
  clip = value ? value->name() : std::string();
  clip_ = std::move(value);
  loadedName_ = clip;
  loaded_ = true;
}

AudioBackend* AudioSource::Device(const char* action) {
  if (!system_) {
    Log::Warning("AudioSource on '{}': cannot {} while the source is disabled or inactive", gameObject().path(), action);
    return nullptr;
  }
  AudioBackend* device = system_->backend();
  if (!device && !system_->warnedNoBackend_) {
    system_->warnedNoBackend_ = true;
    Log::Info("audio: no audio backend is installed; sources stay silent");
  }
  return device;
}

float AudioSource::OutputVolume() const {
  float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (!system_) return v;
  const AudioMixerGroup* group = outputGroup.empty() ? nullptr : system_->FindGroup(outputGroup);
  if (!group) group = &system_->master();
  return v * group->EffectiveVolume();
}

void AudioSource::Play() {
  AudioBackend* device = Device("play");
  if (!device) return;
  if (!outputGroup.empty() && !system_->FindGroup(outputGroup) && warnedGroup_ != outputGroup) {
    warnedGroup_ = outputGroup;
    Log::Warning("AudioSource on '{}': outputGroup: no mixer group '{}' (Master, Music or Effects); playing through Master",
                 gameObject().path(), outputGroup);
  }
  auto current = ResolveClip();
  if (!current) {
    // A broken or missing recipe has warned once already; an empty name warns here.
    if (clip.empty()) Log::Warning("AudioSource on '{}': clip: none set, nothing to play", gameObject().path());
    return;
  }
  if (voice_ == kNoVoice) voice_ = device->CreateVoice();
  if (voice_ == kNoVoice) {
    Log::Warning("AudioSource on '{}': the audio device has no voice left for '{}'", gameObject().path(), clip);
    return;
  }
  const float v = OutputVolume();
  if (device->State(voice_) == VoiceState::Paused && playingClip_ == current) {
    device->Resume(voice_);
    device->SetVolume(voice_, v);
  } else {
    device->Play(voice_, current, v, loop);
    playingClip_ = current;
  }
  pushedVolume_ = v;
  // Playing a paused source un-pauses it as a whole.
  for (const OneShot& s : oneShots_)
    if (device->State(s.voice) == VoiceState::Paused) device->Resume(s.voice);
}

void AudioSource::Stop() {
  if (!system_ || !system_->backend()) return;
  AudioBackend& device = *system_->backend();
  if (voice_ != kNoVoice) device.Stop(voice_);
  for (const OneShot& s : oneShots_) device.DestroyVoice(s.voice);
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (!system_ || !system_->backend()) return;
  AudioBackend& device = *system_->backend();
  if (voice_ != kNoVoice && device.State(voice_) == VoiceState::Playing) device.Pause(voice_);
  for (const OneShot& s : oneShots_)
    if (device.State(s.voice) == VoiceState::Playing) device.Pause(s.voice);
}

void AudioSource::UnPause() {
  if (!system_ || !system_->backend()) return;
  AudioBackend& device = *system_->backend();
  if (voice_ != kNoVoice && device.State(voice_) == VoiceState::Paused) device.Resume(voice_);
  for (const OneShot& s : oneShots_)
    if (device.State(s.voice) == VoiceState::Paused) device.Resume(s.voice);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (clipName.empty()) {
    Log::Warning("AudioSource on '{}': PlayOneShot: no clip named", gameObject().path());
    return;
  }
  PlayOneShot(clipName == clip ? ResolveClip() : AudioClip::Load(clipName), volumeScale);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale) {
  AudioBackend* device = Device("play a one-shot");
  if (!device || !oneShotClip) return;
  VoiceId voice = device->CreateVoice();
  if (voice == kNoVoice) {
    Log::Warning("AudioSource on '{}': the audio device has no voice left for a one-shot of '{}'", gameObject().path(), oneShotClip->name());
    return;
  }
  const float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
  device->Play(voice, oneShotClip, std::min(1.0f, OutputVolume() * scale), false);
  oneShots_.push_back({voice, scale, std::move(oneShotClip)});
}

bool AudioSource::isPlaying() const {
  if (!system_ || !system_->backend()) return false;
  const AudioBackend& device = *system_->backend();
  if (voice_ != kNoVoice && device.State(voice_) == VoiceState::Playing) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const OneShot& s) { return device.State(s.voice) == VoiceState::Playing; });
}

float AudioSource::time() const {
  if (!system_ || !system_->backend() || voice_ == kNoVoice) return 0.0f;
  return static_cast<float>(system_->backend()->Position(voice_));
}

void AudioSource::CollectPlayingNames(std::vector<std::string>& out) const {
  if (!system_ || !system_->backend()) return;
  const AudioBackend& device = *system_->backend();
  if (voice_ != kNoVoice && playingClip_ && device.State(voice_) == VoiceState::Playing) out.push_back(playingClip_->name());
  for (const OneShot& s : oneShots_)
    if (device.State(s.voice) == VoiceState::Playing) out.push_back(s.clip->name());
}

void AudioSource::Refresh() {
  AudioBackend* device = system_ ? system_->backend() : nullptr;
  if (!device) return;
  const float v = OutputVolume();
  if (voice_ != kNoVoice && v != pushedVolume_) {
    device->SetVolume(voice_, v);
    pushedVolume_ = v;
  }
  auto ended = [&](const OneShot& s) {
    if (device->State(s.voice) != VoiceState::Stopped) return false;
    device->DestroyVoice(s.voice);
    return true;
  };
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), ended), oneShots_.end());
  for (const OneShot& s : oneShots_) device->SetVolume(s.voice, std::min(1.0f, v * s.volumeScale));
}

void AudioSource::ReleaseVoices() {
  if (system_ && system_->backend()) {
    AudioBackend& device = *system_->backend();
    if (voice_ != kNoVoice) device.DestroyVoice(voice_);
    for (const OneShot& s : oneShots_) device.DestroyVoice(s.voice);
  }
  ForgetVoices();
}

void AudioSource::ForgetVoices() {
  voice_ = kNoVoice;
  oneShots_.clear();
  playingClip_.reset();
  pushedVolume_ = -1.0f;
}

}  // namespace engine
