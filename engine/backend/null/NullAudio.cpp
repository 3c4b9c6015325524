// NullAudio: voices as plain state, advanced by the frame's unscaled step.
#include "engine/backend/null/NullAudio.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Simulates voice playback as bookkeeping over a vector of slots: a voice id is the index of its
// slot, and every per-voice call goes through Find, which turns an unknown or freed id into a
// no-op or a default answer. Play sets a slot running, and Advance then moves the position of each
// playing voice by whole sample frames until the clip ends or wraps. Time passes only through
// Advance, so a position stays put between calls.
Status NullAudio::Open() {
  open_ = true;
  return Status::Ok();
}

void NullAudio::Close() {
  slots_.clear();
  open_ = false;
}

NullAudio::Slot* NullAudio::Find(VoiceId voice) {
  if (voice < 0 || voice >= static_cast<VoiceId>(slots_.size()) || !slots_[voice].used) return nullptr;
  return &slots_[voice];
}

const NullAudio::Slot* NullAudio::Find(VoiceId voice) const { return const_cast<NullAudio*>(this)->Find(voice); }

// Takes the lowest free slot before growing the vector, so a destroyed voice's id is handed out
// again: after destroying voice 0 of three, the next voice is 0, not 3.
VoiceId NullAudio::CreateVoice() {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i].used) {
      slots_[i] = Slot{true, {}};
      return static_cast<VoiceId>(i);
    }
  slots_.push_back(Slot{true, {}});
  return static_cast<VoiceId>(slots_.size() - 1);
}

void NullAudio::DestroyVoice(VoiceId voice) {
  // Resetting the whole slot clears `used` and also drops its reference to the clip.
  if (Slot* s = Find(voice)) *s = Slot{};
}

void NullAudio::Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
  Slot* s = Find(voice);
  if (!s) return;
  s->info.clip = std::move(clip);
  s->info.position = 0;
  s->info.volume = std::clamp(volume, 0.0f, 1.0f);
  // Playing therefore implies a non-null clip with at least one frame, which Advance relies on
  // when it reads the length and takes the remainder by it.
  s->info.loop = loop;
  // A clip without frames is over as soon as it starts, as on a device.
  s->info.state = s->info.clip && s->info.clip->samplesPerChannel() > 0 ? VoiceState::Playing : VoiceState::Stopped;
}

void NullAudio::Stop(VoiceId voice) {
  if (Slot* s = Find(voice)) {
    s->info.state = VoiceState::Stopped;
    s->info.position = 0;
  }
}

void NullAudio::Pause(VoiceId voice) {
  if (Slot* s = Find(voice); s && s->info.state == VoiceState::Playing) s->info.state = VoiceState::Paused;
}

void NullAudio::Resume(VoiceId voice) {
  if (Slot* s = Find(voice); s && s->info.state == VoiceState::Paused) s->info.state = VoiceState::Playing;
}

void NullAudio::SetVolume(VoiceId voice, float volume) {
  if (Slot* s = Find(voice)) s->info.volume = std::clamp(volume, 0.0f, 1.0f);
}

void NullAudio::SetPan(VoiceId voice, float pan) {
  if (Slot* s = Find(voice)) s->info.pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

VoiceState NullAudio::State(VoiceId voice) const {
  const Slot* s = Find(voice);
  return s ? s->info.state : VoiceState::Stopped;
}

double NullAudio::Position(VoiceId voice) const {
  const Slot* s = Find(voice);
  return s ? static_cast<double>(s->info.position) / AudioClip::kSampleRate : 0.0;
}

void NullAudio::Advance(double unscaledSeconds) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative steps.
  if (!(unscaledSeconds > 0.0)) return;
  const double exact = unscaledSeconds * AudioClip::kSampleRate + carry_;
  // The small bias keeps a sum such as 799.9999999 from losing a frame to rounding; the carry then
  // becomes very slightly negative and evens out in the next step. With exact = 100.6, 100 frames
  // pass and 0.6 is carried over.
  const int64_t frames = static_cast<int64_t>(std::floor(exact + 1e-6));
  carry_ = exact - static_cast<double>(frames);
  if (frames <= 0) return;
  for (Slot& s : slots_) {
    if (!s.used || s.info.state != VoiceState::Playing) continue;
    const int64_t length = s.info.clip->samplesPerChannel();
    s.info.position += frames;
    if (s.info.position < length) continue;
    if (s.info.loop) {
      // The remainder keeps the overshoot, even over several loops: position 2500 in a clip of
      // 1000 frames becomes 500.
      s.info.position %= length;
    } else {
      s.info.state = VoiceState::Stopped;
      s.info.position = 0;
    }
  }
}

const NullAudio::VoiceInfo* NullAudio::Voice(VoiceId voice) const {
  const Slot* s = Find(voice);
  return s ? &s->info : nullptr;
}

int NullAudio::liveVoices() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; }));
}

}  // namespace engine
