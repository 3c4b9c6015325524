// Synth: oscillators, envelopes, filters and effects that turn a recipe into samples. Each note
// renders on its own (so sweeps follow the note) into its layer's track; a fixed filter then
// runs once over the whole track, a gliding one over each note, and the track is panned into
// the mix, wrapping past the end for loops.
#include "engine/audio/Synth.h"
#include "engine/core/Xorshift32.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Pitch, filter and vibrato change slowly; recomputing them every block keeps rendering cheap.
constexpr int kBlock = 32;

// One period of a sine, read with linear interpolation: far cheaper than std::sin per sample
// and within 3e-7 of it.
class SineTable {
 public:
  static constexpr int kSize = 4096;
  SineTable() {
    for (int i = 0; i <= kSize; ++i) values_[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
  }
  // `phase` in [0, 1).
  float operator()(double phase) const {
    const double x = phase * kSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return values_[i] + (values_[i + 1] - values_[i]) * f;
  }

 private:
  float values_[kSize + 1];
};

const SineTable& Sine() {
  static const SineTable table;
  return table;
}

// Smooths the step of a hard-edged wave across one sample (PolyBLEP), which keeps square and
// saw waves from aliasing into a harsh buzz at high pitches.
float PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

template <Waveform W>
float Oscillate(double phase, double dt, float duty) {
  if constexpr (W == Waveform::Sine) {
    return Sine()(phase);
  } else if constexpr (W == Waveform::Saw) {
    return static_cast<float>(2.0 * phase - 1.0) - PolyBlep(phase, dt);
  } else if constexpr (W == Waveform::Square) {
    float v = phase < duty ? 1.0f : -1.0f;
    double shifted = phase + (1.0 - duty);
    if (shifted >= 1.0) shifted -= 1.0;
    return v + PolyBlep(phase, dt) - PolyBlep(shifted, dt);
  } else {
    // Triangle, starting at 0 and rising like the sine.
    double p = phase + 0.25;
    if (p >= 1.0) p -= 1.0;
    return static_cast<float>(1.0 - 4.0 * std::abs(p - 0.5));
  }
}

// The ADSR of one note: a linear attack, a decay and release that fall fast and then ease off,
// and exact silence once the release is over.
class EnvelopeShape {
 public:
  EnvelopeShape(const SynthEnvelope& e, double held)
      : attack_(e.attack),
        decay_(e.decay),
        decayEnd_(static_cast<double>(e.attack) + e.decay),
        sustain_(e.sustain),
        release_(e.release),
        held_(held) {
    releaseFrom_ = HeldLevel(held);
  }
  float At(double t) const {
    if (t < held_) return static_cast<float>(HeldLevel(t));
    if (release_ <= 0.0) return 0.0f;
    const double r = (t - held_) / release_;
    if (r >= 1.0) return 0.0f;
    const double x = 1.0 - r;
    return static_cast<float>(releaseFrom_ * x * x);
  }

 private:
  double HeldLevel(double t) const {
    if (t < attack_) return t / attack_;
    if (t < decayEnd_) {
      const double x = (decayEnd_ - t) / decay_;
      return sustain_ + (1.0 - sustain_) * x * x;
    }
    return sustain_;
  }
  double attack_, decay_, decayEnd_, sustain_, release_, held_, releaseFrom_ = 0.0;
};

// RBJ biquad in transposed direct form II.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

  void Set(FilterType type, double cutoff, double q) {
    cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
    double w = kTwoPi * cutoff / kRate;
    double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    switch (type) {
      case FilterType::LowPass: b0 = (1.0 - cw) * 0.5, b1 = 1.0 - cw, b2 = (1.0 - cw) * 0.5; break;
      case FilterType::HighPass: b0 = (1.0 + cw) * 0.5, b1 = -(1.0 + cw), b2 = (1.0 + cw) * 0.5; break;
      case FilterType::BandPass: b0 = alpha, b1 = 0.0, b2 = -alpha; break;
      case FilterType::None: b0 = a0, b1 = b2 = 0.0; break;
    }
    b0 /= a0, b1 /= a0, b2 /= a0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha) / a0;
  }
  float Process(float x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return static_cast<float>(y);
  }
};

struct NoteJob {
  const SynthLayer& layer;
  const SynthNote& note;
  uint32_t noiseSeed;
  float* out;  // added to
  int64_t length;
  bool filterNote;  // the layer's filter glides, so each note has its own
};

// One note of one waveform; the waveform is a template argument so that the per-sample loop
// carries no switch.
template <Waveform W>
void RenderNoteAs(const NoteJob& job) {
  const SynthLayer& layer = job.layer;
  constexpr bool noise = W == Waveform::Noise;
  const int voices = noise ? 1 : std::clamp(layer.voices, 1, 8);
  double phase[8] = {}, ratio[8] = {};
  for (int v = 0; v < voices; ++v) {
    double cents = voices > 1 ? layer.detune * (static_cast<double>(v) / (voices - 1) - 0.5) : 0.0;
    ratio[v] = std::exp2(cents / 1200.0);
    // Unison voices start apart so that they do not cancel each other at the onset.
    phase[v] = voices > 1 ? std::fmod(v * 0.382, 1.0) : 0.0;
  }
  const float voiceGain = 1.0f / std::sqrt(static_cast<float>(voices));
  const double sweepTime = layer.sweepTime > 0.0 ? layer.sweepTime : std::max(job.note.held, 1.0 / kRate);
  const double total = static_cast<double>(job.length) / kRate;
  const EnvelopeShape envelope(layer.env, job.note.held);

  Xorshift32 rng(job.noiseSeed, 0x6D2B79F5u);  // the notes' noise, seeded per layer and note
  float noiseValue = rng.Signed();
  Biquad filter;
  const bool filtered = job.filterNote;
  if (filtered) filter.Set(layer.filter, layer.cutoff, layer.q);
  const bool crushed = layer.crushBits > 0 || layer.crushRate > 0.0f;
  const double crushStep = layer.crushRate > 0.0f ? layer.crushRate / kRate : 1.0;
  double crushPhase = 1.0;
  float crushHeld = 0.0f;
  const float quantum = layer.crushBits > 0 ? std::ldexp(1.0f, layer.crushBits - 1) : 0.0f;
  const bool tremolo = layer.tremoloDepth > 0.0f;
  const double tremoloStep = layer.tremoloRate / kRate;
  double tremoloPhase = 0.25;  // a cosine: the tremolo starts at full level

  for (int64_t block = 0; block < job.length; block += kBlock) {
    const double tb = static_cast<double>(block) / kRate;
    double semis = layer.sweep * std::min(1.0, tb / sweepTime);
    if (layer.vibratoDepth > 0.0f) semis += layer.vibratoDepth * std::sin(kTwoPi * layer.vibratoRate * tb);
    const double freq = job.note.frequency * std::exp2(semis / 12.0);
    if (filtered) filter.Set(layer.filter, layer.cutoff * std::pow(layer.cutoffEnd / layer.cutoff, tb / total), layer.q);
    double dt[8];
    for (int v = 0; v < voices; ++v) dt[v] = freq * ratio[v] / kRate;
    const int64_t end = std::min<int64_t>(job.length, block + kBlock);
    // The envelope runs in straight lines between block ends (0.7 ms apart), ending exactly at
    // the level of the note's last frame.
    const float envFrom = envelope.At(tb);
    const float envStep = (envelope.At(static_cast<double>(end) / kRate) - envFrom) / static_cast<float>(end - block);
    for (int64_t i = block; i < end; ++i) {
      float s = 0.0f;
      if constexpr (noise) {
        if (freq <= 0.0) {
          noiseValue = rng.Signed();
        } else {
          phase[0] += dt[0];
          if (phase[0] >= 1.0) {
            phase[0] -= std::floor(phase[0]);
            noiseValue = rng.Signed();
          }
        }
        s = noiseValue;
      } else {
        for (int v = 0; v < voices; ++v) {
          s += Oscillate<W>(phase[v], dt[v], layer.duty);
          phase[v] += dt[v];
          if (phase[v] >= 1.0) phase[v] -= std::floor(phase[v]);
        }
        if (voices > 1) s *= voiceGain;
      }
      if (crushed) {
        crushPhase += crushStep;
        if (crushPhase >= 1.0) {
          crushPhase -= std::floor(crushPhase);
          crushHeld = quantum > 0.0f ? std::round(s * quantum) / quantum : s;
        }
        s = crushHeld;
      }
      float gain = envFrom + envStep * static_cast<float>(i - block);
      if (tremolo) {
        gain *= 1.0f - layer.tremoloDepth * 0.5f * (1.0f - Sine()(tremoloPhase));
        tremoloPhase += tremoloStep;
        if (tremoloPhase >= 1.0) tremoloPhase -= std::floor(tremoloPhase);
      }
      s *= gain * job.note.velocity;
      if (filtered) s = filter.Process(s);
      job.out[i] += s;
    }
  }
}

void RenderNote(const NoteJob& job) {
  switch (job.layer.wave) {
    case Waveform::Sine: return RenderNoteAs<Waveform::Sine>(job);
    case Waveform::Square: return RenderNoteAs<Waveform::Square>(job);
    case Waveform::Saw: return RenderNoteAs<Waveform::Saw>(job);
    case Waveform::Triangle: return RenderNoteAs<Waveform::Triangle>(job);
    case Waveform::Noise: return RenderNoteAs<Waveform::Noise>(job);
  }
}

// False when `stop` cut it short.
bool ApplyEcho(const SynthRecipe& recipe, std::vector<float>& mix, int64_t frames, const std::stop_token& stop) {
  const int64_t delay = std::llround(recipe.echoDelay * kRate);
  const int taps = recipe.EchoRepeats();
  if (delay <= 0 || taps == 0) return true;
  const std::vector<float> dry = mix;
  float gain = recipe.echoMix;
  for (int k = 1; k <= taps; ++k, gain *= recipe.echoFeedback) {
    if (stop.stop_requested()) return false;
    const int64_t offset = k * delay;
    // Odd repeats come from the other side: a ping-pong that widens the sound.
    const int cross = (k & 1) ? 1 : 0;
    for (int64_t n = 0; n < frames; ++n) {
      int64_t src = n - offset;
      if (src < 0) {
        if (!recipe.loop) continue;
        src = ((src % frames) + frames) % frames;
      }
      mix[2 * n] += gain * dry[2 * src + cross];
      mix[2 * n + 1] += gain * dry[2 * src + (1 - cross)];
    }
  }
  return true;
}

float SoftLimit(float x) {
  constexpr float knee = 0.8f;
  float a = std::abs(x);
  if (a <= knee) return x;
  float limited = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
  return x < 0.0f ? -limited : limited;
}

}  // namespace

std::vector<float> Synth::Render(const SynthRecipe& recipe) { return *Render(recipe, std::stop_token()); }

std::optional<std::vector<float>> Synth::Render(const SynthRecipe& recipe, const std::stop_token& stop) {
  const int64_t frames = recipe.Frames();
  std::vector<float> mix(static_cast<size_t>(frames) * 2, 0.0f);
  std::vector<float> track;
  for (const SynthLayer& layer : recipe.layers) {
    const bool filtered = layer.filter != FilterType::None;
    const bool glides = filtered && layer.cutoffEnd > 0.0f && layer.cutoffEnd != layer.cutoff;
    // The layer's track runs past the clip's end by the longest tail, so that a filter sees
    // each note whole and a loop can wrap the rest to the start.
    int64_t trackLength = frames;
    for (const SynthNote& note : layer.notes) {
      const int64_t first = std::llround((layer.start + note.start) * kRate);
      const int64_t length = std::max<int64_t>(1, static_cast<int64_t>(std::ceil((note.held + layer.env.release) * kRate)));
      if (recipe.loop) trackLength = std::max(trackLength, first + length);
    }
    track.assign(static_cast<size_t>(trackLength), 0.0f);
    for (size_t ni = 0; ni < layer.notes.size(); ++ni) {
      if (stop.stop_requested()) return std::nullopt;
      const SynthNote& note = layer.notes[ni];
      const int64_t first = std::llround((layer.start + note.start) * kRate);
      if (first >= trackLength) continue;
      int64_t length = std::max<int64_t>(1, static_cast<int64_t>(std::ceil((note.held + layer.env.release) * kRate)));
      length = std::min(length, trackLength - first);
      const uint32_t seed = layer.seed * 2654435761u + static_cast<uint32_t>(ni) * 40503u + 1u;
      RenderNote({layer, note, seed, track.data() + first, length, glides});
    }
    if (filtered && !glides) {
      // A fixed filter is linear and time-invariant: one pass over the summed notes is the
      // same as a pass over each, and far cheaper where notes overlap.
      Biquad filter;
      filter.Set(layer.filter, layer.cutoff, layer.q);
      for (float& v : track) v = filter.Process(v);
    }
    const float left = std::min(1.0f, 1.0f - layer.pan) * layer.volume, right = std::min(1.0f, 1.0f + layer.pan) * layer.volume;
    for (int64_t i = 0; i < trackLength; ++i) {
      const float v = track[static_cast<size_t>(i)];
      const int64_t at = i < frames ? i : i % frames;
      mix[2 * at] += v * left;
      mix[2 * at + 1] += v * right;
    }
  }
  if (stop.stop_requested() || !ApplyEcho(recipe, mix, frames, stop)) return std::nullopt;
  for (float& s : mix) s = SoftLimit(s * recipe.gain);
  return mix;
}

std::shared_ptr<AudioClip> Synth::Build(std::string name, const SynthRecipe& recipe) {
  return AudioClip::FromFloat(std::move(name), Render(recipe));
}

}  // namespace engine
