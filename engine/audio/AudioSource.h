// AudioSource: plays a clip, by name, through a mixer group. Registered as "AudioSource" with
// the authored fields clip (a clip name: assets/sounds/<clip>.json or a clip added in code),
// volume (0..1), loop, playOnAwake, outputGroup ("Music", "Effects" or "Master"; empty is
// Master), spatialBlend, minDistance and maxDistance, the run-time values isPlaying, time,
// spatialGain, pan and fadeLevel, and the methods Play, Stop, Pause, UnPause.
//
// A positional source (spatialBlend above 0) is heard from the AudioSystem's listener: its level
// falls as minDistance / distance once it is further than minDistance (no further beyond
// maxDistance), and it pans towards the side it is on, clamp(x / distance) in the listener's
// space. spatialBlend mixes between that and flat 2D: gain = lerp(1, distance gain, blend),
// pan = blend x pan. Without a listener every source plays 2D. One-shots follow their source.
//
// Play starts the clip from its beginning, also while it plays; on a paused source it resumes.
// Pause affects only a playing source; isPlaying is false while paused. PlayOneShot layers a
// copy of a clip on the source without touching what the source itself plays; Stop, Pause and
// UnPause apply to those copies too, and isPlaying counts them. A clip that does not loop ends
// when its length has passed in real time (the mixer ignores the game's time scale). Disabling
// or deactivating the source stops it; playOnAwake plays it each time it is enabled. Volume,
// group volume changes, movements of the source and the listener and the clip's end are seen at
// the audio step of the frame; loop and clip changes take effect at the next Play.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
template <typename T>
class TypeBuilder;

class AudioSource : public Behaviour {
 public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  std::string outputGroup;
  // 0 plays flat (2D), 1 fully positional; between, a mix of the two.
  float spatialBlend = 0.0f;
  // Full level up to minDistance; beyond maxDistance the level stops falling.
  float minDistance = 1.0f;
  float maxDistance = 20.0f;

  AudioSource() = default;
  ~AudioSource() override;

  static void Reflect(TypeBuilder<AudioSource>& t);

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Play, with the level of the source's own clip rising evenly from silence to full over
  // `seconds` of the clip's playing time (real time, as the mixer counts it; a pause holds the
  // ramp). On a paused source it resumes, as Play does, with the ramp where it was. Play,
  // Stop, and the ramp's end leave the level whole again; one-shots are not faded.
  void PlayFadingIn(float seconds);
  // Plays `clipName` once more at volume x volumeScale, layered on whatever the source plays.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale = 1.0f);

  bool isPlaying() const;
  // Seconds into the source's own clip (one-shots aside); 0 when stopped.
  float time() const;
  // What positioning gave the source when its voices were last updated: the factor on its
  // level (1 for 2D) and the pan (-1 left .. 1 right, 0 for 2D).
  float spatialGain() const { return spatialGain_; }
  float pan() const { return pan_; }
  // The share of its level the source's own clip is given now: 0 when a fade-in starts, 1 once
  // it has run its course, and with none running.
  float fadeLevel() const;

  // The clip that `clip` names (its recipe read now if it has not been); null when it names none.
  std::shared_ptr<const AudioClip> ResolveClip();

  // The device voice of the source's own clip (kNoVoice before the first Play), for tools.
  VoiceId voice() const { return voice_; }

  // Names of the clips this source is playing: its own, then its one-shots'.
  void CollectPlayingNames(std::vector<std::string>& out) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  struct OneShot {
    VoiceId voice;
    float volumeScale;
    std::shared_ptr<const AudioClip> clip;
    float pushedVolume;
    float pushedPan;
  };

  AudioBackend* Device(const char* action);
  // Play and PlayFadingIn: a fade of `fadeSeconds` (0: none) when the clip starts anew.
  void StartPlaying(float fadeSeconds);
  // The audio step's share of a running fade-in: its time moves on while the clip plays.
  void AdvanceFade(const AudioBackend& device);
  float OutputVolume() const;
  // spatialBlend clamped to 0..1 (0 when it is not a number).
  float SpatialBlend() const;
  // The listener's pose now, when this source is positional at all.
  std::optional<AudioListenerPose> EarNow() const;
  // Works out spatialGain and pan for where the source stands relative to `ear` (none: 2D).
  void Spatialize(const AudioListenerPose* ear);
  // Sends the level and pan to a voice where they differ from what it was given last.
  void Push(AudioBackend& device, VoiceId voice, float level, float& pushedVolume, float& pushedPan) const;
  // The audio step: volumes and pans follow the fields, groups and positions, finished one-shots
  // free their voices.
  void Refresh(const AudioListenerPose* ear);
  // Stops everything and gives the voices back.
  void ReleaseVoices();
  // The backend is going away: its voices are no longer ours to free.
  void ForgetVoices();

  AudioSystem* system_ = nullptr;
  std::shared_ptr<const AudioClip> clip_;
  std::string loadedName_;
  bool loaded_ = false;
  std::shared_ptr<const AudioClip> playingClip_;
  VoiceId voice_ = kNoVoice;
  float pushedVolume_ = -1.0f;
  float pushedPan_ = 0.0f;
  float spatialGain_ = 1.0f;
  float pan_ = 0.0f;
  // A running fade-in: its length (0 for none), the time played since it began, and the frame
  // of its Play (whose audio step comes before the device has played any of it).
  float fadeSeconds_ = 0.0f;
  double fadeElapsed_ = 0.0;
  int64_t fadeFrame_ = -1;
  std::vector<OneShot> oneShots_;
  std::string warnedGroup_;
  bool warnedDistances_ = false;
};

}  // namespace engine
