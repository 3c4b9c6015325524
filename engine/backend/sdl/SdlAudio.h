// SdlAudio: the desktop audio device, on SDL_mixer. Each voice is a mixer channel (more are
// allocated as needed); clips play straight from their 16-bit buffers. A pan is SDL_mixer's
// panning effect on the channel, which the mixer drops whenever the channel stops, so it is
// kept here and put back at every Play. SDL_mixer forgets a
// pause in a few cases (Mix_Pause does nothing while SDL_GetTicks() is still 0, Mix_PlayChannel
// clears it), so the pause state is kept here and enforced until the mixer holds it.
//
// A clip played before its samples are made is asked of the library's workers at once; its
// voice counts as playing (or paused) at position 0 while it waits, and is started on its
// channel, from the clip's beginning, at the first Advance (or Play or Resume) that finds the
// samples ready.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class SdlAudio : public AudioBackend {
 public:
  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  std::string_view name() const override { return "SDL_mixer"; }
  // Starts SDL's audio subsystem when nobody has, and opens the device at 44.1 kHz stereo 16-bit.
  Status Open() override;
  void Close() override;
  bool isOpen() const override { return open_; }

  VoiceId CreateVoice() override;
  void DestroyVoice(VoiceId voice) override;
  void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPan(VoiceId voice, float pan) override;
  VoiceState State(VoiceId voice) const override;
  // Counted from what the mixer has mixed, so it runs ahead of the speaker by one buffer.
  double Position(VoiceId voice) const override;
  void Advance(double unscaledSeconds) override;

  int channelCount() const { return channels_; }

 private:
  struct Voice {
    bool used = false;
    bool paused = false;
    bool pausePending = false;  // the mixer ignored Mix_Pause: muted until it takes
    bool waiting = false;       // played before the clip's samples were made: not on the mixer yet
    bool loop = false;
    float volume = 1.0f;
    float pan = 0.0f;
    std::shared_ptr<const AudioClip> clip;
    std::atomic<int64_t> mixedFrames{0};  // written by the mixer's thread
  };
  struct Chunk {
    std::shared_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
  };

  Voice* Find(VoiceId voice) const;
  Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
  // Puts the voice's clip on its channel from the beginning, with its level and pan.
  void Start(VoiceId voice, Voice& v);
  void ApplyVolume(VoiceId voice, const Voice& v);
  void ApplyPan(VoiceId voice, const Voice& v);

  bool open_ = false;
  bool startedSubsystem_ = false;
  int channels_ = 0;
  std::vector<std::unique_ptr<Voice>> voices_;  // index = mixer channel
  std::map<const AudioClip*, Chunk> chunks_;
};

// Opens SDL audio; when no device opens, warns and hands back a NullAudio instead (`error` then
// says why), so the caller always gets a working backend.
[[nodiscard]] std::unique_ptr<AudioBackend> CreateSdlAudioBackend();

}  // namespace engine
