// NullAudio: the headless audio device. It plays nothing but keeps exactly the state a real
// device would: voices start, pause, resume and stop, carry a level and a pan, and their play
// positions move on by each frame's unscaled step, so that clips end, and loops wrap, on time.
// It reads only the clips' lengths, which come from their recipes: no clip is synthesised for it.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <vector>

namespace engine {

class NullAudio : public AudioBackend {
 public:
  // What a voice is doing, for tests and tools.
  struct VoiceInfo {
    std::shared_ptr<const AudioClip> clip;
    VoiceState state = VoiceState::Stopped;
    int64_t position = 0;  // in sample frames
    float volume = 0.0f;
    float pan = 0.0f;  // -1 left .. 1 right; PanLevels gives what each side would hear
    bool loop = false;
  };

  std::string_view name() const override { return "null"; }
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
  double Position(VoiceId voice) const override;
  void Advance(double unscaledSeconds) override;
  // The clips' lengths are all it needs: their samples are never made for it.
  bool needsSamples() const override { return false; }

  // Null for a voice that does not exist.
  const VoiceInfo* Voice(VoiceId voice) const;
  int liveVoices() const;

 private:
  struct Slot {
    bool used = false;
    VoiceInfo info;
  };
  Slot* Find(VoiceId voice);
  const Slot* Find(VoiceId voice) const;

  bool open_ = false;
  std::vector<Slot> slots_;
  // Rounding of steps to whole sample frames carries over, so that many short steps add up.
  double carry_ = 0.0;
};

}  // namespace engine
