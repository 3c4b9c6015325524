// AudioBackend: the device under the AudioSystem. A voice plays one clip at a time and is
// started, stopped, paused, resumed, turned up or down and panned on its own; the system gives
// each source one voice and each one-shot another. Backends: NullAudio (headless; keeps the same
// state a device would, without samples) and SdlAudio (SDL_mixer, a channel per voice).
#pragma once

#include "engine/core/Status.h"
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip;

using VoiceId = int32_t;
inline constexpr VoiceId kNoVoice = -1;

enum class VoiceState { Stopped, Playing, Paused };

// The gains of the left and right output for a pan in [-1, 1].
struct StereoLevels {
  float left = 1.0f;
  float right = 1.0f;
};
// The pan law every backend uses: an equal-power curve scaled so that the centre plays both
// sides at full level (a centred voice sounds exactly as it did unpanned). The side the sound
// moves towards stays at full level; the other falls to silence at the hard end.
StereoLevels PanLevels(float pan);

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual std::string_view name() const = 0;
  // Opening twice is harmless; fails with a reason when there is no device.
  [[nodiscard]] virtual Status Open() = 0;
  virtual void Close() = 0;
  virtual bool isOpen() const = 0;

  // A new, stopped voice; kNoVoice when the device has none left.
  virtual VoiceId CreateVoice() = 0;
  // Stops the voice and frees it; its id may be handed out again.
  virtual void DestroyVoice(VoiceId voice) = 0;

  // Starts `clip` from its beginning on the voice, whatever the voice was doing. `volume` is
  // the final level in 0..1; a looping voice plays until stopped.
  virtual void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float volume, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  // Pause affects only a playing voice, Resume only a paused one.
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  // -1 is hard left, 0 the centre (as the clip was made), 1 hard right; clamped. The pan stays
  // with the voice across Play calls; a new voice starts centred.
  virtual void SetPan(VoiceId voice, float pan) = 0;

  // A voice that reached the end of a clip that does not loop is Stopped.
  virtual VoiceState State(VoiceId voice) const = 0;
  // Seconds into the clip (0 when stopped).
  virtual double Position(VoiceId voice) const = 0;

  // Once per frame with the frame's unscaled step: a device without a clock of its own moves its
  // voices on here; a real one does its per-frame upkeep.
  virtual void Advance(double /*unscaledSeconds*/) {}

  // False for a device that plays no samples and keeps time by the clips' lengths alone: the
  // clips it plays are then never made. A device that does play them takes a clip whose samples
  // are not made yet (AudioClip::isReady) as playing from the moment Play is called, silent and
  // at position 0 until they are, and then starts it from its beginning.
  [[nodiscard]] virtual bool needsSamples() const { return true; }
};

}  // namespace engine
