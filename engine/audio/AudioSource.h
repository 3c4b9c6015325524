// AudioSource: plays a clip, by name, through a mixer group. Registered as "AudioSource" with
// the authored fields clip (a clip name: assets/sounds/<clip>.json or a clip added in code),
// volume (0..1), loop, playOnAwake and outputGroup ("Music", "Effects" or "Master"; empty is
// Master), the run-time values isPlaying and time, and the methods Play, Stop, Pause, UnPause.
//
// Play starts the clip from its beginning, also while it plays; on a paused source it resumes.
// Pause affects only a playing source; isPlaying is false while paused. PlayOneShot layers a
// copy of a clip on the source without touching what the source itself plays; Stop, Pause and
// UnPause apply to those copies too, and isPlaying counts them. A clip that does not loop ends
// when its length has passed in real time (the mixer ignores the game's time scale). Disabling
// or deactivating the source stops it; playOnAwake plays it each time it is enabled. Volume,
// group volume changes and the clip's end are seen at the audio step of the frame; loop and
// clip changes take effect at the next Play.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class AudioSystem;
template <typename T>
class TypeBuilder;

class AudioSource : public Behaviour {
 public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  std::string outputGroup;

  AudioSource() = default;
  ~AudioSource() override;

  static void Reflect(TypeBuilder<AudioSource>& t);

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clipName` once more at volume x volumeScale, layered on whatever the source plays.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale = 1.0f);

  bool isPlaying() const;
  // Seconds into the source's own clip (one-shots aside); 0 when stopped.
  float time() const;

  // Sets the clip from code; `clip` takes its name.
  void SetClip(std::shared_ptr<const AudioClip> value);
  // The clip that `clip` names (built now if it has not been); null when it names none.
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
  };

  AudioBackend* Device(const char* action);
  float OutputVolume() const;
  // The audio step: volumes follow the fields and groups, finished one-shots free their voices.
  void Refresh();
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
  std::vector<OneShot> oneShots_;
  std::string warnedGroup_;
};

}  // namespace engine
