// SynthRecipe: reading recipes from JSON, strictly, with one error naming the file and field.
#include "engine/audio/SynthRecipe.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Xorshift32.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <type_traits>

namespace engine {

using Json = nlohmann::json;

namespace {

// Applied at three points: as the upper bound of a scatter's count, after each repeat of a
// sequence, and to the running total over all layers in Parse.
constexpr size_t kMaxNotes = 20000;

// Builds the dotted path used in errors: "layers[0]" and "env" give "layers[0].env", while a
// top-level key, whose where is empty, stands alone without a leading dot.
std::string Join(const std::string& where, std::string_view key) {
  return where.empty() ? std::string(key) : where + "." + std::string(key);
}

// Walks one recipe, remembering the first problem found.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  // Returns false in every case, so a caller can write return r.Fail(...) and an && chain of reads
  // stops there. A later call does not replace the first message. An empty field, meaning the
  // recipe as a whole, is shown as "(top)".
  bool Fail(const std::string& field, const std::string& problem) {
    if (error_.empty()) error_ = fmt::format("{}: {}: {}", file_, field.empty() ? "(top)" : field, problem);
    return false;
  }
  const std::string& error() const { return error_; }

  bool Object(const Json& j, const std::string& where) {
    if (!j.is_object()) return Fail(where, "expected an object");
    return true;
  }

  // Rejecting unknown keys turns a misspelt option into an error instead of a silent default. Call
  // it after Object has passed, because the JSON iterator's key() throws for values that are not
  // objects.
  bool OnlyKeys(const Json& obj, const std::string& where, std::initializer_list<std::string_view> allowed) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
        return Fail(Join(where, it.key()), "unknown field");
    }
    return true;
  }

  // Reads an optional number within [lo, hi] into `out`; absent leaves `out` as it is.
  template <typename T>
  bool Number(const Json& obj, const std::string& where, const char* key, double lo, double hi, T& out) {
    // Absence is a success, so the caller's initial value of out is the default. A field that must
    // be present needs its own contains check, as cutoff, count and duration have.
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_number()) return Fail(Join(where, key), "expected a number");
    double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi)
      return Fail(Join(where, key), fmt::format("expected a number from {} to {}, got {}", lo, hi, v));
    // For integer targets 3.0 is accepted and 2.5 refused. The range test has to come before the
    // cast below, since converting a double that does not fit the integer type is undefined
    // behaviour.
    if constexpr (std::is_integral_v<T>)
      if (v != std::floor(v)) return Fail(Join(where, key), fmt::format("expected a whole number, got {}", v));
    out = static_cast<T>(v);
    return true;
  }

  bool Bool(const Json& obj, const std::string& where, const char* key, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) return Fail(Join(where, key), "expected true or false");
    out = it->get<bool>();
    return true;
  }

  // A pitch given as Hz or as a note name.
  bool Pitch(const Json& obj, const std::string& where, const char* key, double& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    // Only numbers need the 20000 Hz limit. A note name has a single octave digit, so the highest
    // one, B#9, is about 16744 Hz.
    if (it->is_number()) return Number(obj, where, key, 0.0, 20000.0, out);
    if (it->is_string()) {
      if (!NoteFrequency(it->get<std::string>(), out))
        return Fail(Join(where, key), "unknown note name '" + it->get<std::string>() + "'");
      return true;
    }
    return Fail(Join(where, key), "expected Hz or a note name such as \"A4\"");
  }

 private:
  // A reference, not a copy: the string passed to the constructor must outlive the Reader. In
  // Parse both last for the whole call.
  const std::string& file_;
  std::string error_;
};

// Names are matched exactly, case included. A value that is not a string skips the loop and ends
// in the same error as an unknown name.
bool ReadWave(Reader& r, const Json& layer, const std::string& where, Waveform& wave) {
  auto it = layer.find("wave");
  if (it == layer.end()) return true;
  static const std::pair<const char*, Waveform> names[] = {{"sine", Waveform::Sine},
                                                           {"square", Waveform::Square},
                                                           {"saw", Waveform::Saw},
                                                           {"triangle", Waveform::Triangle},
                                                           {"noise", Waveform::Noise}};
  if (it->is_string())
    for (const auto& [n, w] : names)
      if (it->get<std::string>() == n) {
        wave = w;
        return true;
      }
  return r.Fail(Join(where, "wave"), "expected \"sine\", \"square\", \"saw\", \"triangle\" or \"noise\"");
}

bool ReadEnvelope(Reader& r, const Json& layer, const std::string& where, SynthEnvelope& env) {
  auto it = layer.find("env");
  if (it == layer.end()) return true;
  std::string at = Join(where, "env");
  // The order of the chain matters: Object guards the key lookups after it, and the first failure
  // skips the rest. Fields left out keep the values env already holds.
  return r.Object(*it, at) && r.OnlyKeys(*it, at, {"attack", "decay", "sustain", "release"}) &&
         r.Number(*it, at, "attack", 0.0, 30.0, env.attack) && r.Number(*it, at, "decay", 0.0, 30.0, env.decay) &&
         r.Number(*it, at, "sustain", 0.0, 1.0, env.sustain) && r.Number(*it, at, "release", 0.0, 30.0, env.release);
}

// Shared by vibrato and tremolo, which differ in the depth they allow. Vibrato depth is in
// semitones, up to 12. Tremolo depth is a share of the level: at 1 the synth's gain factor falls
// to 1 - 1 * 0.5 * 2 = 0 at the bottom of the wave.
bool ReadRateDepth(Reader& r, const Json& layer, const std::string& where, const char* key, double maxDepth, float& rate,
                   float& depth) {
  auto it = layer.find(key);
  if (it == layer.end()) return true;
  std::string at = Join(where, key);
  return r.Object(*it, at) && r.OnlyKeys(*it, at, {"rate", "depth"}) && r.Number(*it, at, "rate", 0.0, 200.0, rate) &&
         r.Number(*it, at, "depth", 0.0, maxDepth, depth);
}

// When a filter is given, type and cutoff are required; cutoffEnd and q are optional. The lower
// limits matter to the synth, which divides cutoffEnd by cutoff for a glide and divides by q when
// it sets the coefficients.
bool ReadFilter(Reader& r, const Json& layer, const std::string& where, SynthLayer& out) {
  auto it = layer.find("filter");
  if (it == layer.end()) return true;
  std::string at = Join(where, "filter");
  if (!r.Object(*it, at) || !r.OnlyKeys(*it, at, {"type", "cutoff", "cutoffEnd", "q"})) return false;
  auto type = it->find("type");
  if (type == it->end() || !type->is_string())
    return r.Fail(Join(at, "type"), "expected \"lowpass\", \"highpass\" or \"bandpass\"");
  const std::string t = type->get<std::string>();
  if (t == "lowpass")
    out.filter = FilterType::LowPass;
  else if (t == "highpass")
    out.filter = FilterType::HighPass;
  else if (t == "bandpass")
    out.filter = FilterType::BandPass;
  else
    return r.Fail(Join(at, "type"), "expected \"lowpass\", \"highpass\" or \"bandpass\", got \"" + t + "\"");
  if (!it->contains("cutoff")) return r.Fail(Join(at, "cutoff"), "missing");
  return r.Number(*it, at, "cutoff", 10.0, 20000.0, out.cutoff) && r.Number(*it, at, "cutoffEnd", 10.0, 20000.0, out.cutoffEnd) &&
         r.Number(*it, at, "q", 0.1, 30.0, out.q);
}

// Bits set the number of levels and rate how often a new sample is taken. With 2 bits the synth
// rounds to steps of 1/2, so 0.6 becomes round(1.2) / 2 = 0.5.
bool ReadCrush(Reader& r, const Json& layer, const std::string& where, SynthLayer& out) {
  auto it = layer.find("crush");
  if (it == layer.end()) return true;
  std::string at = Join(where, "crush");
  return r.Object(*it, at) && r.OnlyKeys(*it, at, {"bits", "rate"}) && r.Number(*it, at, "bits", 2.0, 16.0, out.crushBits) &&
         r.Number(*it, at, "rate", 100.0, 44100.0, out.crushRate);
}

// One "name:beats[:velocity]" token; the name may be a chord joined by '+', "R" (a rest) or "N"
// (an unpitched hit, for noise).
bool ParseToken(std::string_view token, std::vector<double>& pitches, double& beats, float& velocity, std::string& problem) {
  // Splits at each colon and keeps empty pieces, so "A4:" yields "A4" and "", and the empty beats
  // are then refused by number.
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    size_t colon = token.find(':', from);
    parts.push_back(token.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) {
    problem = "expected name:beats or name:beats:velocity";
    return false;
  }
  // strtod needs a terminated string, which a string_view does not promise, hence the copy.
  // Comparing end with the copy's end refuses trailing characters such as "1x", and isfinite
  // refuses "inf" and "nan", which strtod accepts.
  auto number = [](std::string_view s, double& v) {
    std::string copy(s);
    char* end = nullptr;
    v = std::strtod(copy.c_str(), &end);
    return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(v);
  };
  if (!number(parts[1], beats) || beats <= 0.0 || beats > 1000.0) {
    problem = "beats must be a number above 0";
    return false;
  }
  velocity = 1.0f;
  if (parts.size() == 3) {
    double v = 0.0;
    if (!number(parts[2], v) || v < 0.0 || v > 1.0) {
      problem = "velocity must be a number from 0 to 1";
      return false;
    }
    velocity = static_cast<float>(v);
  }
  // A rest succeeds with no pitches: ReadSequence still advances by its beats but adds no note.
  // "N" gives one pitch of 0, for which the noise oscillator draws a new value every sample.
  pitches.clear();
  if (parts[0] == "R" || parts[0] == "r") return true;
  if (parts[0] == "N" || parts[0] == "n") {
    pitches.push_back(0.0);
    return true;
  }
  // Each name between plus signs becomes one pitch, so "C4+E4+G4" gives three that share the
  // token's beats and velocity. A stray plus leaves an empty name, which NoteFrequency refuses.
  from = 0;
  for (;;) {
    size_t plus = parts[0].find('+', from);
    std::string_view name = parts[0].substr(from, plus == std::string_view::npos ? std::string_view::npos : plus - from);
    double hz = 0.0;
    if (!NoteFrequency(name, hz)) {
      problem = "unknown note name '" + std::string(name) + "'";
      return false;
    }
    pitches.push_back(hz);
    if (plus == std::string_view::npos) break;
    from = plus + 1;
  }
  return true;
}

// The layer must already be known to contain "notes", because operator[] on a const object
// requires the key to exist. The tempo arrives by value as the recipe's tempo, and the layer's own
// tempo, if given, replaces it for this layer only.
bool ReadSequence(Reader& r, const Json& layer, const std::string& where, double tempo, SynthLayer& out) {
  const Json& notes = layer["notes"];
  std::string text;
  if (notes.is_string()) {
    text = notes.get<std::string>();
  } else if (notes.is_array()) {
    for (size_t i = 0; i < notes.size(); ++i) {
      if (!notes[i].is_string()) return r.Fail(fmt::format("{}[{}]", Join(where, "notes"), i), "expected a string of notes");
      // The added space keeps the last token of one string apart from the first of the next;
      // without it "A4:1" and "B4:1" would join into "A4:1B4:1".
      text += notes[i].get<std::string>() + " ";
    }
  } else {
    return r.Fail(Join(where, "notes"), "expected a string of notes or an array of such strings");
  }
  double gate = 0.9, transpose = 0.0;
  int repeat = 1;
  if (!r.Number(layer, where, "tempo", 10.0, 1000.0, tempo) || !r.Number(layer, where, "gate", 0.01, 1.0, gate) ||
      !r.Number(layer, where, "transpose", -48.0, 48.0, transpose) || !r.Number(layer, where, "repeat", 1.0, 256.0, repeat))
    return false;
  const double secondsPerBeat = 60.0 / tempo;
  // A ratio rather than an offset: 12 semitones double the frequency, and the 0 Hz of an "N" hit
  // stays 0.
  const double shift = std::exp2(transpose / 12.0);

  struct Step {
    std::vector<double> pitches;
    double beat, beats;
    float velocity;
  };
  std::vector<Step> steps;
  double beat = 0.0;
  std::istringstream in(text);
  std::string token;
  int index = 0;
  while (in >> token) {
    // Bar lines are counted too, so the number in an error is the token's place in the text as
    // written. They take no time and are recognised only when spaces set them apart.
    ++index;
    if (token == "|") continue;
    Step s;
    std::string problem;
    if (!ParseToken(token, s.pitches, s.beats, s.velocity, problem))
      return r.Fail(Join(where, "notes"), fmt::format("token {} '{}': {}", index, token, problem));
    s.beat = beat;
    beat += s.beats;
    steps.push_back(std::move(s));
  }
  // Text holding only bar lines fails here, but a sequence of rests alone passes, since a rest is
  // a step that yields no notes.
  if (steps.empty()) return r.Fail(Join(where, "notes"), "no notes");
  for (int rep = 0; rep < repeat; ++rep) {
    for (const Step& s : steps) {
      for (double hz : s.pitches) {
        SynthNote n;
        // At tempo 120 a beat lasts 0.5 s, so in a 4-beat pattern the step at beat 1 of the third
        // pass (rep 2) starts at (1 + 2 * 4) * 0.5 = 4.5 s. Gate shortens only the held time, 0.45
        // s for one beat at 0.9, and leaves the beat grid alone.
        n.start = (s.beat + rep * beat) * secondsPerBeat;
        n.held = s.beats * secondsPerBeat * gate;
        n.frequency = hz * shift;
        n.velocity = s.velocity;
        out.notes.push_back(n);
      }
    }
    // Checked after every pass, so a high repeat count stops at most one pass beyond the limit
    // instead of first building the whole list.
    if (out.notes.size() > kMaxNotes) return r.Fail(Join(where, "notes"), fmt::format("more than {} notes", kMaxNotes));
  }
  // Measured in beats, not from the last note, so closing rests and the gap left by gate count. A
  // loop whose length is derived from this therefore comes round on the beat.
  out.nominalEnd = beat * repeat * secondsPerBeat;
  return true;
}

bool ReadScatter(Reader& r, const Json& layer, const std::string& where, SynthLayer& out) {
  const Json& sc = layer["scatter"];
  std::string at = Join(where, "scatter");
  if (!r.Object(sc, at) || !r.OnlyKeys(sc, at, {"count", "span", "low", "high", "minDuration", "maxDuration"})) return false;
  int count = 0;
  // These defaults take part in the checks below. A minDuration of 0.5 with no maxDuration fails
  // because the maximum is still 0.1, and a low above 0 with no high fails because high is still
  // 0.
  double span = 0.0, low = 0.0, high = 0.0, minDur = 0.02, maxDur = 0.1;
  if (!sc.contains("count")) return r.Fail(Join(at, "count"), "missing");
  if (!sc.contains("span")) return r.Fail(Join(at, "span"), "missing");
  if (!r.Number(sc, at, "count", 1.0, static_cast<double>(kMaxNotes), count) ||
      !r.Number(sc, at, "span", 0.001, SynthRecipe::kMaxLength, span) || !r.Pitch(sc, at, "low", low) ||
      !r.Pitch(sc, at, "high", high) || !r.Number(sc, at, "minDuration", 0.001, 30.0, minDur) ||
      !r.Number(sc, at, "maxDuration", 0.001, 30.0, maxDur))
    return false;
  if (high < low) return r.Fail(Join(at, "high"), "must not be below low");
  if (maxDur < minDur) return r.Fail(Join(at, "maxDuration"), "must not be below minDuration");
  if (out.wave != Waveform::Noise && low <= 0.0) return r.Fail(Join(at, "low"), "a pitched wave needs a pitch above 0");
  // Seeded from the layer's seed, so a recipe scatters its notes the same way each time. The order
  // of the draws in the loop is part of the sound: adding, removing or swapping one changes
  // existing recipes and calls for a new Synth::kVersion.
  Xorshift32 rng(out.seed * 2654435761u + 1u, 0x9E3779B9u);
  for (int i = 0; i < count; ++i) {
    SynthNote n;
    n.held = minDur + (maxDur - minDur) * rng.Unit();
    // The held time is drawn first because it limits the start: a 0.5 s note in a 2 s span has 1.5
    // s of room. A note longer than the span starts at 0.
    n.start = std::max(0.0, span - n.held) * rng.Unit();
    // Log-uniform, so that each octave of the range gets its share.
    n.frequency = low > 0.0 ? low * std::pow(high / low, rng.Unit()) : 0.0;
    n.velocity = static_cast<float>(0.4 + 0.6 * rng.Unit());
    out.notes.push_back(n);
  }
  // Synth::Render mixes a note's index into its noise seed, so the order of this list affects the
  // samples as well as the layout.
  std::sort(out.notes.begin(), out.notes.end(), [](const SynthNote& a, const SynthNote& b) { return a.start < b.start; });
  out.nominalEnd = span;
  return true;
}

bool ReadSingle(Reader& r, const Json& layer, const std::string& where, SynthLayer& out) {
  if (layer.contains("freq") && layer.contains("note")) return r.Fail(Join(where, "note"), "give either freq or note, not both");
  double hz = 0.0, hzEnd = 0.0, duration = 0.0;
  // Both freq and note read into hz. Since only one of them can be present here, the call for the
  // absent one leaves hz untouched.
  if (!r.Pitch(layer, where, "freq", hz) || !r.Pitch(layer, where, "note", hz) || !r.Pitch(layer, where, "freqEnd", hzEnd))
    return false;
  if (!layer.contains("duration")) return r.Fail(Join(where, "duration"), "missing (or give notes or scatter)");
  if (!r.Number(layer, where, "duration", 0.001, SynthRecipe::kMaxLength, duration)) return false;
  if (out.wave != Waveform::Noise && hz <= 0.0) return r.Fail(Join(where, "freq"), "a pitched wave needs freq or note above 0");
  if (layer.contains("freqEnd")) {
    if (layer.contains("sweep")) return r.Fail(Join(where, "freqEnd"), "give either freqEnd or sweep, not both");
    if (hz <= 0.0 || hzEnd <= 0.0) return r.Fail(Join(where, "freqEnd"), "a glide needs freq and freqEnd above 0");
    // Turns the glide into semitones: 440 to 880 Hz gives 12. Both pitches must be above 0 for the
    // logarithm. With a sweepTime of 0 the synth spreads the sweep over the held time, so the
    // glide arrives as the release begins.
    out.sweep = static_cast<float>(12.0 * std::log2(hzEnd / hz));
  }
  SynthNote n;
  n.held = duration;
  n.frequency = hz;
  out.notes.push_back(n);
  out.nominalEnd = duration;
  return true;
}

bool ReadLayer(Reader& r, const Json& layer, const std::string& where, int index, double tempo, SynthLayer& out) {
  if (!r.Object(layer, where)) return false;
  if (!r.OnlyKeys(layer, where, {"wave",      "volume",  "pan",     "start",  "env",       "duty",   "voices", "detune", "sweep",
                                 "sweepTime", "vibrato", "tremolo", "filter", "crush",     "seed",   "freq",   "note",   "freqEnd",
                                 "duration",  "notes",   "tempo",   "gate",   "transpose", "repeat", "scatter"}))
    return false;
  // Each layer starts with its own seed, index + 1, so that noise layers differ from one another.
  // This must come before the "seed" field is read below, which replaces it when present.
  out.seed = static_cast<uint32_t>(index + 1);
  // The common fields are read before any notes are made, because the note readers depend on them:
  // ReadScatter and ReadSingle test the wave, ReadScatter seeds its generator from seed, and
  // ReadSingle may overwrite sweep.
  if (!ReadWave(r, layer, where, out.wave) || !r.Number(layer, where, "volume", 0.0, 4.0, out.volume) ||
      !r.Number(layer, where, "pan", -1.0, 1.0, out.pan) ||
      !r.Number(layer, where, "start", 0.0, SynthRecipe::kMaxLength, out.start) || !ReadEnvelope(r, layer, where, out.env) ||
      !r.Number(layer, where, "duty", 0.05, 0.95, out.duty) || !r.Number(layer, where, "voices", 1.0, 8.0, out.voices) ||
      !r.Number(layer, where, "detune", 0.0, 200.0, out.detune) || !r.Number(layer, where, "sweep", -96.0, 96.0, out.sweep) ||
      !r.Number(layer, where, "sweepTime", 0.0, 60.0, out.sweepTime) ||
      !ReadRateDepth(r, layer, where, "vibrato", 12.0, out.vibratoRate, out.vibratoDepth) ||
      !ReadRateDepth(r, layer, where, "tremolo", 1.0, out.tremoloRate, out.tremoloDepth) || !ReadFilter(r, layer, where, out) ||
      !ReadCrush(r, layer, where, out) || !r.Number(layer, where, "seed", 0.0, 4294967295.0, out.seed))
    return false;
  // The bools add up as integers, and duration, freq and note together count as one way. Notes
  // with a duration give 2 and fail. A layer with none gives 0 and falls through to ReadSingle,
  // which reports the missing duration.
  const int ways = layer.contains("notes") + layer.contains("scatter") +
                   (layer.contains("duration") || layer.contains("freq") || layer.contains("note"));
  if (ways > 1) return r.Fail(where, "give one of notes, scatter, or freq/note with duration");
  if (layer.contains("notes")) return ReadSequence(r, layer, where, tempo, out);
  // Only ReadSequence reads these keys, so in other layers they would have no effect; an error
  // says so instead.
  for (const char* key : {"tempo", "gate", "transpose", "repeat"})
    if (layer.contains(key)) return r.Fail(Join(where, key), "only for a layer with notes");
  if (layer.contains("scatter")) return ReadScatter(r, layer, where, out);
  return ReadSingle(r, layer, where, out);
}

}  // namespace

// Accepts a letter in either case, an optional # or b, an optional minus and exactly one octave
// digit. "A4" gives (4 + 1) * 12 + 9 = 69, hence 440 Hz; "bb4" is B flat. hz is written only on
// success.
bool NoteFrequency(std::string_view name, double& hz) {
  if (name.size() < 2) return false;
  static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return false;
  int semitone = semis[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    // The semitone may leave the range 0 to 11, and the sum below carries it into the next octave:
    // Cb4 is 60 - 1 = 59, the same pitch as B3.
    --semitone;
    ++i;
  }
  if (i >= name.size()) return false;
  bool negative = name[i] == '-';
  if (negative) ++i;
  // The length test comes first and protects the read of name[i]: for "A-", i is already past the
  // end. It also refuses octaves of two digits.
  if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  int octave = (name[i] - '0') * (negative ? -1 : 1);
  int midi = (octave + 1) * 12 + semitone;
  hz = 440.0 * std::exp2((midi - 69) / 12.0);
  return true;
}

// At least one frame, because the synth takes positions modulo this count when it wraps a loop.
int64_t SynthRecipe::Frames() const { return std::max<int64_t>(1, std::llround(length * AudioClip::kSampleRate)); }

// Estimates the work without rendering: echo repeats times frames, plus each layer's track, plus
// each note's samples per voice. A 1 s clip with one 0.5 s note, no release, three voices and no
// echo costs 44100 + 3 * 22050 = 110250. Changes to how Synth::Render sizes tracks or notes must
// be repeated here.
int64_t SynthRecipe::RenderCost() const {
  // The same lengths Synth::Render works with.
  constexpr double rate = AudioClip::kSampleRate;
  const int64_t frames = Frames();
  int64_t cost = static_cast<int64_t>(EchoRepeats()) * frames;
  for (const SynthLayer& layer : layers) {
    const int64_t voices = layer.wave == Waveform::Noise ? 1 : std::clamp(layer.voices, 1, 8);
    const bool glides = layer.filter != FilterType::None && layer.cutoffEnd > 0.0f && layer.cutoffEnd != layer.cutoff;
    auto noteSpan = [&](const SynthNote& n, int64_t& first, int64_t& samples) {
      first = std::llround((layer.start + n.start) * rate);
      samples = std::max<int64_t>(1, static_cast<int64_t>(std::ceil((n.held + layer.env.release) * rate)));
    };
    // Only a loop extends the track past the clip, since its tails wrap to the start; otherwise
    // they are cut at the last frame.
    int64_t track = frames;
    if (loop)
      for (const SynthNote& n : layer.notes) {
        int64_t first, samples;
        noteSpan(n, first, samples);
        track = std::max(track, first + samples);
      }
    cost += track;
    for (const SynthNote& n : layer.notes) {
      int64_t first, samples;
      noteSpan(n, first, samples);
      // As in Synth::Render, a note starting beyond the track is skipped and one crossing its end
      // counts only up to there. A gliding filter runs per note, so it weighs as one more voice.
      if (first < track) cost += std::min(samples, track - first) * (voices + (glides ? 1 : 0));
    }
  }
  return cost;
}

int SynthRecipe::EchoRepeats() const {
  if (echoDelay <= 0.0 || echoMix <= 0.0f) return 0;
  int taps = 1;
  // The first repeat always counts; more follow while their level relative to it stays at or above
  // 0.01, up to 32 in all. Feedback 0.5 gives 7, as the seventh is at 0.0156 and an eighth would
  // be at 0.0078. Feedback 0 gives 1.
  for (float level = 1.0f; taps < 32 && level * echoFeedback >= 0.01f; ++taps) level *= echoFeedback;
  return taps;
}

Result<SynthRecipe> SynthRecipe::Parse(const Json& json, const std::string& file) {
  Reader r(file);
  SynthRecipe recipe;
  double tempo = 120.0;
  // Lets a failure be written as done(r.Fail(...)): Fail records the message and returns false,
  // which becomes a failed Status. Success moves the recipe out, so done(true) must be the last
  // use of it.
  auto done = [&](bool ok) -> Result<SynthRecipe> {
    if (!ok) return Status::Fail(r.error());
    return std::move(recipe);
  };
  if (!r.Object(json, "") || !r.OnlyKeys(json, "", {"layers", "length", "loop", "gain", "tempo", "echo"}) ||
      !r.Number(json, "", "length", 0.001, kMaxLength, recipe.length) || !r.Bool(json, "", "loop", recipe.loop) ||
      !r.Number(json, "", "gain", 0.0, 16.0, recipe.gain) || !r.Number(json, "", "tempo", 10.0, 1000.0, tempo))
    return done(false);
  if (auto echo = json.find("echo"); echo != json.end()) {
    if (!r.Object(*echo, "echo") || !r.OnlyKeys(*echo, "echo", {"delay", "feedback", "mix"}) ||
        !r.Number(*echo, "echo", "delay", 0.001, 5.0, recipe.echoDelay) ||
        !r.Number(*echo, "echo", "feedback", 0.0, 0.95, recipe.echoFeedback) ||
        !r.Number(*echo, "echo", "mix", 0.0, 1.0, recipe.echoMix))
      return done(false);
    // A delay that was given is at least 0.001, so zero or less here means the field was left out.
    if (recipe.echoDelay <= 0.0) return done(r.Fail("echo.delay", "missing"));
  }
  auto layers = json.find("layers");
  if (layers == json.end()) return done(r.Fail("layers", "missing"));
  if (!layers->is_array() || layers->empty()) return done(r.Fail("layers", "expected a non-empty array of layers"));
  // The layer readers limit only their own notes, so the sum across layers is checked here, before
  // the layer is stored.
  size_t notes = 0;
  for (size_t i = 0; i < layers->size(); ++i) {
    SynthLayer layer;
    if (!ReadLayer(r, (*layers)[i], fmt::format("layers[{}]", i), static_cast<int>(i), tempo, layer)) return done(false);
    notes += layer.notes.size();
    if (notes > kMaxNotes)
      return done(r.Fail(fmt::format("layers[{}]", i), fmt::format("more than {} notes in the recipe", kMaxNotes)));
    recipe.layers.push_back(std::move(layer));
  }
  // A given length is at least 0.001, so this branch runs only without one. One-shot sounds last
  // until the latest release has faded and the echoes have played: an end at 2.3 s with 3 repeats
  // of 0.25 s gives 3.05 s. Loops use the nominal ends alone, because tails and echoes wrap round.
  if (recipe.length <= 0.0) {
    double end = 0.0;
    for (const SynthLayer& l : recipe.layers) {
      end = std::max(end, l.start + l.nominalEnd);
      if (!recipe.loop)
        for (const SynthNote& n : l.notes) end = std::max(end, l.start + n.start + n.held + l.env.release);
    }
    if (!recipe.loop) end += recipe.EchoRepeats() * recipe.echoDelay;
    recipe.length = end;
    // Number already bounds a length that was given; a derived one needs its own check.
    if (end > kMaxLength)
      return done(r.Fail("length", fmt::format("the layers last {:.1f} s, longer than {} s", end, kMaxLength)));
  }
  // This has to follow the length step, because RenderCost works from Frames(). It refuses a
  // recipe that is short in text but costly to render, such as many long overlapping notes with
  // eight voices each.
  if (int64_t cost = recipe.RenderCost(); cost > kMaxRenderCost)
    return done(
        r.Fail("", fmt::format("rendering would work out {} samples (notes x voices, tracks, echoes), more than the {} allowed",
                               cost, kMaxRenderCost)));
  return done(true);
}

Result<SynthRecipe> SynthRecipe::ParseText(std::string_view text, const std::string& file) {
  Json json;
  try {
    // The JSON library reports malformed text by throwing; the catch turns that into a failed
    // Status in the same file-first form as Reader's errors. Parse runs outside the try and relies
    // on its own type checks.
    json = Json::parse(text);
  } catch (const Json::exception& e) {
    return Status::Fail(fmt::format("{}: (json): {}", file, e.what()));
  }
  return Parse(json, file);
}

}  // namespace engine
