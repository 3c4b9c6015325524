// SynthRecipe: a sound written as data: layers of oscillator notes with envelopes, filters,
// pitch sweeps and effects, read from JSON. Synth turns a recipe into samples.
//
// A recipe file (assets/sounds/<name>.json) is one object:
//   "layers"  array of layers (required, at least one)
//   "length"  seconds of the clip; default: until the last note has faded (and its echo)
//   "loop"    true for a sound that repeats: the clip is exactly `length` long (default: the
//             end of the last layer's beats) and tails that run past the end wrap to the start,
//             so the loop point is seamless
//   "gain"    overall level (default 1); the mix is softly limited to stay inside -1..1
//   "tempo"   beats per minute of note sequences (default 120)
//   "echo"    {"delay" s, "feedback" 0..0.95, "mix" 0..1}: a ping-pong echo on the mix
// A layer:
//   "wave"    "sine", "square", "saw", "triangle" or "noise" (default "sine")
//   "volume"  0..4 (default 1); "pan" -1 (left) .. 1 (right); "start" seconds of delay
//   "env"     {"attack", "decay", "sustain" 0..1, "release"}: seconds and level of the ADSR
//   "duty"    square pulse width 0.05..0.95; "voices" 1..8 unison copies spread by "detune" cents
//   "sweep"   semitones the pitch glides over each note, within "sweepTime" seconds (default:
//             the note's held time)
//   "vibrato" {"rate" Hz, "depth" semitones}; "tremolo" {"rate" Hz, "depth" 0..1}
//   "filter"  {"type" "lowpass"/"highpass"/"bandpass", "cutoff" Hz, "cutoffEnd" Hz (glides over
//             each note), "q"}
//   "crush"   {"bits" 2..16, "rate" Hz}: quantises and holds samples for a digital grit
//   "seed"    the noise generator's seed (default: the layer's index)
// and its notes, in one of three ways:
//   "freq" Hz or "note" "A4", with "duration" (seconds held; the release follows) and an
//   optional "freqEnd" Hz (a glide over the held time, in place of "sweep");
//   "notes": "C4:1 E4:0.5 R:1 C4+E4+G4:2 A3:1:0.6" (name:beats[:velocity]; R is a rest, N an
//   unpitched hit for noise, + makes a chord, | is ignored), or an array of such strings played
//   one after another, with "tempo",
//   "gate" (the part of each note held, default 0.9), "transpose" semitones and "repeat";
//   "scatter": {"count", "span" s, "low", "high" (Hz or note names), "minDuration",
//   "maxDuration"}: notes of random pitch and place, the same for the same seed.
// For noise a note's pitch sets how often a new random value is drawn (0 or none: white noise).
// Every field is checked; an unknown or ill-typed one makes the whole recipe fail with one error
// naming the file and the field.
#pragma once

#include "engine/core/Status.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Waveform { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { None, LowPass, HighPass, BandPass };

struct SynthEnvelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 1.0f;
  float release = 0.05f;
};

struct SynthNote {
  double start = 0.0;      // seconds from the layer's start
  double held = 0.0;       // seconds before the release begins
  double frequency = 0.0;  // Hz; 0 for unpitched noise
  float velocity = 1.0f;
};

struct SynthLayer {
  Waveform wave = Waveform::Sine;
  float volume = 1.0f;
  float pan = 0.0f;
  double start = 0.0;
  SynthEnvelope env;
  float duty = 0.5f;
  int voices = 1;
  float detune = 0.0f;     // cents between the outermost unison voices
  float sweep = 0.0f;      // semitones per note
  double sweepTime = 0.0;  // 0: over the note's held time
  float vibratoRate = 0.0f, vibratoDepth = 0.0f;
  float tremoloRate = 0.0f, tremoloDepth = 0.0f;
  FilterType filter = FilterType::None;
  float cutoff = 1000.0f, cutoffEnd = 0.0f, q = 0.7071f;
  int crushBits = 0;
  float crushRate = 0.0f;
  uint32_t seed = 0;
  std::vector<SynthNote> notes;
  double nominalEnd = 0.0;  // seconds from the layer's start where its beats end (rests count)
};

struct SynthRecipe {
  double length = 0.0;  // 0: worked out from the layers
  bool loop = false;
  float gain = 1.0f;
  double echoDelay = 0.0;
  float echoFeedback = 0.0f, echoMix = 0.0f;
  std::vector<SynthLayer> layers;

  static constexpr double kMaxLength = 120.0;
  // What rendering costs, in samples worked out: each note's samples times its unison voices,
  // each layer's track and each echo repeat over the clip. A recipe above kMaxRenderCost is
  // refused: its clip is built on a worker, but a Play that finds it unbuilt waits for it, and so
  // does anyone who asks for the samples (some 5 ns a sample: about half a second at the limit;
  // the largest shipped sound costs about a third of it).
  static constexpr int64_t kMaxRenderCost = 100'000'000;
  [[nodiscard]] int64_t RenderCost() const;

  // Stereo frames of the clip Synth makes from this recipe (at least one), known without
  // rendering it: what a device that never plays the samples needs for the clip's length.
  [[nodiscard]] int64_t Frames() const;

  // How many echo repeats sound before they fall below 1 % of the first (0 without echo).
  [[nodiscard]] int EchoRepeats() const;

  // Reads a recipe; fails with "<file>: <field>: <problem>".
  static Result<SynthRecipe> Parse(const nlohmann::json& json, const std::string& file);
  static Result<SynthRecipe> ParseText(std::string_view text, const std::string& file);
};

// Frequency of a note name such as "A4" (440 Hz), "C#3" or "Eb5"; false for a malformed name.
[[nodiscard]] bool NoteFrequency(std::string_view name, double& hz);

}  // namespace engine
