// AudioSource: play, pause and stop on a voice of the device, one-shots on voices of their own,
// level and pan from where the source stands relative to the listener.
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Plays a main clip on a voice kept from one play to the next, and each one-shot on a voice that
// is freed once it ends. StartPlaying and PlayOneShot work out level and pan through Spatialize,
// start the voice and note what they sent; Refresh repeats the sums for the listener it is given,
// and Push passes on only what changed. The device is reached through system_, which is set from
// OnEnable to OnDisable, so a source must be enabled before it can play.
void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("outputGroup", &AudioSource::outputGroup)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .ReadOnly("isPlaying", &AudioSource::isPlaying)
      .ReadOnly("time", &AudioSource::time)
      .ReadOnly("spatialGain", &AudioSource::spatialGain)
      .ReadOnly("pan", &AudioSource::pan)
      .ReadOnly("fadeLevel", &AudioSource::fadeLevel)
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
  // Reads the recipe early, so that the first Play finds it loaded and a broken one warns now.
  if (!clip.empty()) ResolveClip();
}

void AudioSource::OnEnable() {
  system_ = &Engine::Instance().GetSystem<AudioSystem>();
  system_->Register(*this);
  // Comes after system_ is set, which Play needs. This runs on every enable: a source switched off
  // and on again starts its clip from the beginning, since OnDisable gave its voice back.
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  if (!system_) return;
  // Must precede the clearing of system_, through which ReleaseVoices finds the device.
  ReleaseVoices();
  system_->Unregister(*this);
  system_ = nullptr;
}

std::shared_ptr<const AudioClip> AudioSource::ResolveClip() {
  // loaded_ tells "not looked up yet" from "looked up and null", so a failed name is not tried on
  // every call. The source keeps its clip until the field changes, even if the library has
  // forgotten it.
  if (!loaded_ || loadedName_ != clip) {
    clip_ = clip.empty() ? nullptr : AudioClip::Load(clip);
    loadedName_ = clip;
    loaded_ = true;
  }
  return clip_;
}

AudioBackend* AudioSource::Device(const char* action) {
  if (!system_) {
    Log::Warning("AudioSource on '{}': cannot {} while the source is disabled or inactive", gameObject().path(), action);
    return nullptr;
  }
  AudioBackend* device = system_->backend();
  // The flag sits on the system, so all its sources together log this once.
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
  // The factors multiply: a source at 0.5 in a group at 0.8 that feeds a master at 0.5 comes out
  // at 0.2.
  return v * group->EffectiveVolume();
}

float AudioSource::SpatialBlend() const { return std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f; }

std::optional<AudioListenerPose> AudioSource::EarNow() const {
  // With no blend the listener would have no effect in Spatialize, so its pose is not looked up.
  if (!system_ || SpatialBlend() == 0.0f) return std::nullopt;
  return system_->ListenerPose();
}

void AudioSource::Spatialize(const AudioListenerPose* ear) {
  const float blend = SpatialBlend();
  if (!ear || blend == 0.0f) {
    spatialGain_ = 1.0f;
    pan_ = 0.0f;
    return;
  }
  // A range that cannot work (a zero or negative minDistance would silence the source) falls
  // back to something that plays, with one warning.
  constexpr float kSmallest = 0.01f;
  float nearest = minDistance, farthest = maxDistance;
  // A minDistance of 0 becomes 0.01, and a NaN becomes 1. A maxDistance of 5 under a minDistance
  // of 10 is raised to 10; an infinite one becomes 20, or minDistance if that is larger.
  if (!std::isfinite(nearest) || nearest < kSmallest) nearest = std::isfinite(nearest) ? kSmallest : 1.0f;
  if (!std::isfinite(farthest) || farthest < nearest) farthest = std::isfinite(farthest) ? nearest : std::max(nearest, 20.0f);
  // NaN is unequal even to itself, so a NaN field counts as replaced and warns too.
  if ((nearest != minDistance || farthest != maxDistance) && !warnedDistances_) {
    warnedDistances_ = true;
    Log::Warning("AudioSource on '{}': minDistance {} and maxDistance {} make no distance range; using {} to {}",
                 gameObject().path(), minDistance, maxDistance, nearest, farthest);
  }
  // The distance is taken in the world, so that a listener turning in place leaves the level
  // exactly as it was; the side comes from the offset in the listener's axes (+x its right).
  const Vector3 offset = transform().position() - ear->position;
  const float distance = glm::length(offset);
  // With a range of 2 to 20, a source at distance 1 gets gain 1, at 4 gets 0.5, and at 20 or
  // beyond 0.1. The level stops falling at maxDistance; it does not reach silence there.
  const float distanceGain = nearest / std::clamp(distance, nearest, farthest);
  // The inverse rotation turns the world offset into the listener's axes. Divided by the distance,
  // x is 1 for a source straight to the right and 0 for one straight ahead or behind.
  const float right = (glm::inverse(ear->rotation) * offset).x;
  // A source at the listener's own position has no direction, and dividing by its distance would
  // be meaningless, so it plays in the centre.
  const float side = distance > 1e-6f ? std::clamp(right / distance, -1.0f, 1.0f) : 0.0f;
  // Blend mixes the flat and the positional level: a distance gain of 0.5 at blend 0.5 gives 0.75.
  spatialGain_ = math::Lerp(1.0f, distanceGain, blend);
  pan_ = side * blend;
}

void AudioSource::Push(AudioBackend& device, VoiceId voice, float level, float& pushedVolume, float& pushedPan) const {
  // Exact comparison is enough: the record holds the very value last sent, so an unchanged level
  // compares equal. Each voice needs a record of its own.
  if (level != pushedVolume) {
    device.SetVolume(voice, level);
    pushedVolume = level;
  }
  if (pan_ != pushedPan) {
    device.SetPan(voice, pan_);
    pushedPan = pan_;
  }
}

void AudioSource::Play() { StartPlaying(0.0f); }

void AudioSource::PlayFadingIn(float seconds) { StartPlaying(std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f); }

float AudioSource::fadeLevel() const {
  if (fadeSeconds_ <= 0.0f) return 1.0f;
  // The rise is linear: one second into a four-second fade gives 0.25.
  return std::clamp(static_cast<float>(fadeElapsed_ / fadeSeconds_), 0.0f, 1.0f);
}

void AudioSource::AdvanceFade(const AudioBackend& device) {
  if (fadeSeconds_ <= 0.0f || voice_ == kNoVoice) return;
  // The frame in which the clip started is left out, because its step covers time before the
  // start. A paused voice holds its fade where it was.
  if (Time::frameCount != fadeFrame_ && device.State(voice_) == VoiceState::Playing) fadeElapsed_ += Time::unscaledDeltaTime;
  // Zero means no fade, which makes fadeLevel return exactly 1 from here on.
  if (fadeElapsed_ >= fadeSeconds_) fadeSeconds_ = 0.0f;
}

void AudioSource::StartPlaying(float fadeSeconds) {
  AudioBackend* device = Device("play");
  if (!device) return;
  // The name itself is remembered, so the same wrong group warns once in a row while a different
  // wrong one warns again.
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
  // The voice is created on the first play and reused after that; Stop leaves it in place.
  if (voice_ == kNoVoice) voice_ = device->CreateVoice();
  if (voice_ == kNoVoice) {
    Log::Warning("AudioSource on '{}': the audio device has no voice left for '{}'", gameObject().path(), clip);
    return;
  }
  // Placed now, so that a far source does not start at full level until the audio step.
  const auto ear = EarNow();
  Spatialize(ear ? &*ear : nullptr);
  // Only a paused voice that still holds the current clip goes on from where it was. If the clip
  // field has changed during the pause, the new clip starts from its beginning.
  const bool resume = device->State(voice_) == VoiceState::Paused && playingClip_ == current;
  // A resumed clip carries on with the fade it was in, and the fadeSeconds passed in is ignored.
  if (!resume) {
    fadeSeconds_ = fadeSeconds;
    fadeElapsed_ = 0.0;
    fadeFrame_ = Time::frameCount;
  }
  const float v = OutputVolume() * spatialGain_ * fadeLevel();
  // The pan goes first: a voice that starts is already where it belongs.
  device->SetPan(voice_, pan_);
  if (resume) {
    device->Resume(voice_);
    device->SetVolume(voice_, v);
  } else {
    device->Play(voice_, current, v, loop);
    playingClip_ = current;
  }
  // Noted so that the next Refresh sends nothing unless the level or pan has moved.
  pushedVolume_ = v;
  pushedPan_ = pan_;
  // Playing a paused source un-pauses it as a whole.
  for (const OneShot& s : oneShots_)
    if (device->State(s.voice) == VoiceState::Paused) device->Resume(s.voice);
}

void AudioSource::Stop() {
  if (!system_ || !system_->backend()) return;
  AudioBackend& device = *system_->backend();
  if (voice_ != kNoVoice) device.Stop(voice_);
  // One-shots cannot be restarted, so their voices are freed, while the main voice is only stopped
  // and waits for the next Play.
  for (const OneShot& s : oneShots_) device.DestroyVoice(s.voice);
  oneShots_.clear();
  fadeSeconds_ = 0.0f;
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
  // Unlike Play, this neither creates a voice nor starts a stopped clip.
  if (voice_ != kNoVoice && device.State(voice_) == VoiceState::Paused) device.Resume(voice_);
  for (const OneShot& s : oneShots_)
    if (device.State(s.voice) == VoiceState::Paused) device.Resume(s.voice);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (clipName.empty()) {
    Log::Warning("AudioSource on '{}': PlayOneShot: no clip named", gameObject().path());
    return;
  }
  // The source's own clip comes from the pointer it already holds, without going to the library.
  PlayOneShot(clipName == clip ? ResolveClip() : AudioClip::Load(clipName), volumeScale);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale) {
  AudioBackend* device = Device("play a one-shot");
  if (!device || !oneShotClip) return;
  VoiceId voice = device->CreateVoice();
  if (voice == kNoVoice) {
    Log::Warning("AudioSource on '{}': the audio device has no voice left for a one-shot of '{}'", gameObject().path(),
                 oneShotClip->name());
    return;
  }
  // The scale may exceed 1 to lift a quiet source; negative and non-finite values give silence.
  const float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
  const auto ear = EarNow();
  Spatialize(ear ? &*ear : nullptr);
  // The cap keeps the level in the device's range: a volume of 0.5 with a scale of 3 gives 1, not
  // 1.5. The fade is left out, as it belongs to the main clip alone.
  const float v = std::min(1.0f, OutputVolume() * spatialGain_ * scale);
  device->SetPan(voice, pan_);
  device->Play(voice, oneShotClip, v, false);
  // The scale is kept apart from the level so that Refresh can apply it afresh when the volume or
  // the distance changes.
  oneShots_.push_back({voice, scale, std::move(oneShotClip), v, pan_});
}

bool AudioSource::isPlaying() const {
  if (!system_ || !system_->backend()) return false;
  const AudioBackend& device = *system_->backend();
  // A paused voice does not count as playing, but a sounding one-shot does, even when the main
  // clip is stopped.
  if (voice_ != kNoVoice && device.State(voice_) == VoiceState::Playing) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const OneShot& s) { return device.State(s.voice) == VoiceState::Playing; });
}

float AudioSource::time() const {
  if (!system_ || !system_->backend() || voice_ == kNoVoice) return 0.0f;
  return static_cast<float>(system_->backend()->Position(voice_));
}

void AudioSource::CollectPlayingNames(std::vector<std::string>& out) const {
  if (!system_ || !system_->backend()) return;
  const AudioBackend& device = *system_->backend();
  // Uses the clip that was started, not the clip field, which may have been changed while the old
  // sound goes on.
  if (voice_ != kNoVoice && playingClip_ && device.State(voice_) == VoiceState::Playing) out.push_back(playingClip_->name());
  for (const OneShot& s : oneShots_)
    if (device.State(s.voice) == VoiceState::Playing) out.push_back(s.clip->name());
}

void AudioSource::Refresh(const AudioListenerPose* ear) {
  AudioBackend* device = system_ ? system_->backend() : nullptr;
  if (!device) return;
  Spatialize(ear);
  // Runs before fadeLevel is read below, so the level sent includes this frame's step.
  AdvanceFade(*device);
  const float v = OutputVolume() * spatialGain_;
  if (voice_ != kNoVoice) Push(*device, voice_, v * fadeLevel(), pushedVolume_, pushedPan_);
  // The test also frees the voice. erase_if asks once per element, so no voice is destroyed twice;
  // a paused one-shot is not Stopped and stays.
  auto ended = [&](const OneShot& s) {
    if (device->State(s.voice) != VoiceState::Stopped) return false;
    device->DestroyVoice(s.voice);
    return true;
  };
  // Ended one-shots go before the loop below, which would otherwise push levels to destroyed
  // voices.
  std::erase_if(oneShots_, ended);
  for (OneShot& s : oneShots_) Push(*device, s.voice, std::min(1.0f, v * s.volumeScale), s.pushedVolume, s.pushedPan);
}

void AudioSource::ReleaseVoices() {
  if (system_ && system_->backend()) {
    AudioBackend& device = *system_->backend();
    if (voice_ != kNoVoice) device.DestroyVoice(voice_);
    for (const OneShot& s : oneShots_) device.DestroyVoice(s.voice);
  }
  // Done even without a device: a destroyed id may be handed out again, and a stale one would then
  // control some other sound.
  ForgetVoices();
}

void AudioSource::ForgetVoices() {
  voice_ = kNoVoice;
  oneShots_.clear();
  playingClip_.reset();
  fadeSeconds_ = 0.0f;
  // No real level is negative, so the first comparison in Push finds a difference and sends the
  // volume.
  pushedVolume_ = -1.0f;
  pushedPan_ = 0.0f;  // a new voice starts centred
}

}  // namespace engine
