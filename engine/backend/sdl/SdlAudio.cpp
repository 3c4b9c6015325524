// SdlAudio: voices on SDL_mixer channels, with pause state and play positions kept on our side.
#include "engine/backend/sdl/SdlAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/backend/null/NullAudio.h"
#include "engine/backend/sdl/AlsaQuiet.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;
constexpr int kBytesPerFrame = 2 * AudioClip::kChannels;

// SDL's audio subsystem, kept started after a device that did not open. Quitting it stops the
// ALSA driver's device watcher, which first sleeps out its 100 ms period: done at once, that
// wait fell on every start of a machine without a sound device. It is quit at the end of the
// run instead, or before the next open tries again.
struct IdleSubsystem {
  bool held = false;
  void Release() {
    if (held) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    held = false;
  }
  ~IdleSubsystem() { Release(); }
};

IdleSubsystem& Idle() {
  static IdleSubsystem idle;
  return idle;
}

// Runs on the mixer's thread for every piece of a channel it mixes; only counts frames.
void CountMixedFrames(int, void*, int len, void* udata) {
  static_cast<std::atomic<int64_t>*>(udata)->fetch_add(len / kBytesPerFrame, std::memory_order_relaxed);
}

}  // namespace

SdlAudio::~SdlAudio() { Close(); }

Status SdlAudio::Open() {
  std::string error;
  if (open_) return Status::Ok();
  RouteAlsaMessagesToTheLog();
  // A driver chosen for an earlier try is not kept: this open starts SDL's audio afresh.
  Idle().Release();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("SDL audio did not start: ") + SDL_GetError();
      return Status::Fail(error);
    }
    startedSubsystem_ = true;
  }
  // No format changes allowed: SDL converts for the device, so clips' buffers play as they are.
  if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, 1024, nullptr, 0) != 0) {
    error = std::string("SDL_mixer could not open the device: ") + Mix_GetError();
    Idle().held = startedSubsystem_;
    startedSubsystem_ = false;
    return Status::Fail(error);
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  if (frequency != AudioClip::kSampleRate || format != AUDIO_S16SYS || channels != AudioClip::kChannels) {
    error = "SDL_mixer opened " + std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channels in another format";
    Mix_CloseAudio();
    if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedSubsystem_ = false;
    return Status::Fail(error);
  }
  channels_ = Mix_AllocateChannels(kFirstChannels);
  open_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  Log::Info("audio: SDL_mixer open on the '{}' driver, {} channels", driver ? driver : "?", channels_);
  return Status::Ok();
}

void SdlAudio::Close() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
  chunks_.clear();
  voices_.clear();
  Mix_CloseAudio();
  if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  startedSubsystem_ = false;
  channels_ = 0;
  open_ = false;
}

SdlAudio::Voice* SdlAudio::Find(VoiceId voice) const {
  if (voice < 0 || voice >= static_cast<VoiceId>(voices_.size()) || !voices_[voice]->used) return nullptr;
  return voices_[voice].get();
}

VoiceId SdlAudio::CreateVoice() {
  if (!open_) return kNoVoice;
  for (size_t i = 0; i < voices_.size(); ++i)
    if (!voices_[i]->used) {
      voices_[i]->used = true;
      return static_cast<VoiceId>(i);
    }
  if (static_cast<int>(voices_.size()) >= channels_) {
    if (channels_ >= kMaxChannels) return kNoVoice;
    channels_ = Mix_AllocateChannels(std::min(kMaxChannels, channels_ * 2));
    if (static_cast<int>(voices_.size()) >= channels_) return kNoVoice;
  }
  voices_.push_back(std::make_unique<Voice>());
  voices_.back()->used = true;
  return static_cast<VoiceId>(voices_.size() - 1);
}

void SdlAudio::DestroyVoice(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v) return;
  Mix_HaltChannel(voice);
  v->used = v->paused = v->pausePending = v->waiting = false;
  v->clip.reset();
  // A panning effect set while the channel was stopped outlives the halt; the next voice on
  // this channel starts centred.
  v->pan = 0.0f;
  ApplyPan(voice, *v);
}

Mix_Chunk* SdlAudio::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
  // The chunk reads the clip's samples in place; the cache holds the clip while the chunk lives.
  auto* bytes = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip->data().data()));
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(clip->data().size() * sizeof(int16_t)));
  if (chunk) chunks_[clip.get()] = Chunk{clip, chunk};
  return chunk;
}

void SdlAudio::ApplyVolume(VoiceId voice, const Voice& v) {
  const int level = v.pausePending ? 0 : static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  Mix_Volume(voice, level);
}

void SdlAudio::ApplyPan(VoiceId voice, const Voice& v) {
  // 255/255 is the mixer's "no panning": it takes the effect off the channel.
  Uint8 left = 255, right = 255;
  if (v.pan != 0.0f) {
    const StereoLevels levels = PanLevels(v.pan);
    left = static_cast<Uint8>(std::lround(levels.left * 255.0f));
    right = static_cast<Uint8>(std::lround(levels.right * 255.0f));
  }
  if (Mix_SetPanning(voice, left, right) == 0) Log::Warning("audio: SDL_mixer cannot pan channel {}: {}", voice, Mix_GetError());
}

void SdlAudio::Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
  Voice* v = Find(voice);
  if (!v || !clip) return;
  if (clip->samplesPerChannel() == 0) {
    Stop(voice);
    return;
  }
  Mix_HaltChannel(voice);
  v->clip = std::move(clip);
  v->loop = loop;
  v->volume = volume;
  v->paused = v->pausePending = false;
  v->mixedFrames.store(0, std::memory_order_relaxed);
  v->waiting = !v->clip->isReady();
  if (v->waiting) {
    AudioClipLibrary::Get().Prepare(v->clip, true);
    return;
  }
  Start(voice, *v);
}

void SdlAudio::Start(VoiceId voice, Voice& v) {
  v.waiting = false;
  Mix_Chunk* chunk = ChunkFor(v.clip);
  if (!chunk) {
    Log::Warning("audio: SDL_mixer cannot take the clip '{}': {}", v.clip->name(), Mix_GetError());
    return;
  }
  ApplyVolume(voice, v);
  // The halt in Play took any panning off; set on the stopped channel, it is in place before the
  // first piece is mixed (starting a stopped channel keeps its effects).
  ApplyPan(voice, v);
  if (Mix_PlayChannel(voice, chunk, v.loop ? -1 : 0) < 0) {
    Log::Warning("audio: SDL_mixer cannot play '{}': {}", v.clip->name(), Mix_GetError());
    return;
  }
  // Effects leave a channel each time it stops, so the counter goes on again for every play.
  Mix_RegisterEffect(voice, CountMixedFrames, nullptr, &v.mixedFrames);
}

void SdlAudio::Stop(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v) return;
  Mix_HaltChannel(voice);
  v->paused = v->pausePending = v->waiting = false;
  v->mixedFrames.store(0, std::memory_order_relaxed);
}

void SdlAudio::Pause(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v || State(voice) != VoiceState::Playing) return;
  v->paused = true;
  if (v->waiting) return;  // it goes on the mixer once resumed and ready
  Mix_Pause(voice);
  if (!Mix_Paused(voice)) {
    // The mixer did not take the pause (its clock still reads 0): silence the channel and try
    // again each frame.
    v->pausePending = true;
    ApplyVolume(voice, *v);
  }
}

void SdlAudio::Resume(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v || State(voice) != VoiceState::Paused) return;
  v->paused = false;
  if (v->waiting) {
    if (v->clip->isReady()) Start(voice, *v);
    return;
  }
  if (v->pausePending) {
    v->pausePending = false;
    ApplyVolume(voice, *v);
  } else {
    Mix_Resume(voice);
  }
}

void SdlAudio::SetVolume(VoiceId voice, float volume) {
  Voice* v = Find(voice);
  if (!v) return;
  v->volume = volume;
  ApplyVolume(voice, *v);
}

void SdlAudio::SetPan(VoiceId voice, float pan) {
  Voice* v = Find(voice);
  if (!v) return;
  const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  if (p == v->pan) return;
  v->pan = p;
  // A stopped channel takes the pan at its next Play.
  if (Mix_Playing(voice)) ApplyPan(voice, *v);
}

VoiceState SdlAudio::State(VoiceId voice) const {
  const Voice* v = Find(voice);
  if (v && v->waiting) return v->paused ? VoiceState::Paused : VoiceState::Playing;
  if (!v || !v->clip || !Mix_Playing(voice)) return VoiceState::Stopped;
  return v->paused ? VoiceState::Paused : VoiceState::Playing;
}

double SdlAudio::Position(VoiceId voice) const {
  const Voice* v = Find(voice);
  if (!v || v->waiting || State(voice) == VoiceState::Stopped) return 0.0;
  const int64_t length = v->clip->samplesPerChannel();
  int64_t frames = v->mixedFrames.load(std::memory_order_relaxed);
  frames = v->loop ? frames % length : std::min(frames, length);
  return static_cast<double>(frames) / AudioClip::kSampleRate;
}

void SdlAudio::Advance(double) {
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = *voices_[i];
    const auto channel = static_cast<VoiceId>(i);
    if (v.used && v.waiting && !v.paused && v.clip->isReady()) Start(channel, v);
    if (!v.used || !v.pausePending) continue;
    if (!Mix_Playing(channel)) {
      v.pausePending = v.paused = false;
      continue;
    }
    Mix_Pause(channel);
    if (Mix_Paused(channel)) {
      v.pausePending = false;
      ApplyVolume(channel, v);
    }
  }
}

std::unique_ptr<AudioBackend> CreateSdlAudioBackend() {
  auto sdl = std::make_unique<SdlAudio>();
  Status opened = sdl->Open();
  if (opened) return sdl;
  Log::Warning("audio: no sound device ({}); sounds stay silent", opened.error());
  auto fallback = std::make_unique<NullAudio>();
  (void)fallback->Open();  // the silent device always opens
  return fallback;
}

}  // namespace engine
