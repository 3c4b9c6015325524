// The synthesiser: recipes read strictly, rendering that is deterministic and sounds as asked
// (pitch, envelope, sweeps, filters, panning, loops that wrap, note sequences).
#include "engine/audio/Synth.h"
#include "engine/audio/SynthRecipe.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Frames per second, kept as a double so that turning seconds into frames and working out the
// Goertzel angle stay in floating point. The loop test below, where 2 seconds must give 88200
// frames, holds it at 44100.
constexpr double kRate = AudioClip::kSampleRate;

// EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that returns
// a value. A text that does not parse is recorded as a failure, and the test goes on with a
// default recipe.
SynthRecipe Parse(const std::string& text) {
  Result<SynthRecipe> r = SynthRecipe::ParseText(text, "test.json");
  EXPECT_TRUE(r) << r.error();
  return r ? std::move(r).value() : SynthRecipe{};
}

// Takes one side out of interleaved samples, for the half-open span [from, to) in seconds. The end
// is clipped to the clip, so the default of 1e9 means "to the end", and a start past the end gives
// an empty vector.
std::vector<float> Channel(const std::vector<float>& stereo, int channel, double from = 0.0, double to = 1e9) {
  std::vector<float> out;
  const size_t a = static_cast<size_t>(from * kRate), b = std::min(stereo.size() / 2, static_cast<size_t>(to * kRate));
  for (size_t i = a; i < b; ++i) out.push_back(stereo[2 * i + channel]);
  return out;
}

// An empty span gives 0, just as silence does, so a check for silence needs a window that lies
// inside the clip.
double Rms(const std::vector<float>& x) {
  double sum = 0.0;
  for (float v : x) sum += double(v) * v;
  return x.empty() ? 0.0 : std::sqrt(sum / double(x.size()));
}

// Power of one frequency (Goertzel), normalised by length.
double PowerAt(const std::vector<float>& x, double hz) {
  // w is the angle the wanted frequency turns through in one sample; c is the one coefficient the
  // recurrence below needs.
  const double w = 2.0 * std::numbers::pi * hz / kRate, c = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (float v : x) {
    // A resonator tuned to w: each output depends on the input and the two outputs before it, so
    // the order of the two shifts that follow matters.
    double s = v + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // The squared magnitude comes straight from the last two states, without complex numbers.
  // Dividing by the squared length makes a sine of amplitude A read about A*A/4 (0.5 gives 0.0625)
  // whatever the window, so spans of different lengths compare.
  const double p = s1 * s1 + s2 * s2 - c * s1 * s2;
  return p / (double(x.size()) * double(x.size()));
}

// Frequency from upward zero crossings.
double ZeroCrossingHz(const std::vector<float>& x) {
  int crossings = 0;
  for (size_t i = 1; i < x.size(); ++i)
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) ++crossings;
  // One crossing more or less moves the answer by one over the window's duration: 1.25 Hz over 0.8
  // s, but 10 Hz over 0.1 s. A tolerance used with this function has to be wider than that step.
  return crossings * kRate / double(x.size());
}

TEST(SynthRecipeErrors, NameTheFileAndTheField) {
  struct Case {
    const char* text;
    // Text the message must contain: usually a path and reason, sometimes only a part of them.
    // Layers count from 0 in the path, while tokens in a notes string count from 1, so E4:x in
    // second place is token 2.
    const char* field;
  };
  // The limits are passed by multiplication, not by a single odd value. 100 beats repeated 100
  // times at tempo 60 last 10000 s. The last loop is only 120 s long, but 4 chord notes x 8 voices
  // x 120 s is 3840 voice-seconds, about 169 million samples at 44100 a second.
  const Case cases[] = {
      {R"({"layers": [{"freq": 440, "duration": 1}], "lenght": 2})", "lenght: unknown field"},
      {R"({"layers": []})", "layers: expected a non-empty array"},
      {R"({"gain": 1})", "layers: missing"},
      {R"({"layers": [{"wave": "sawtooth", "freq": 440, "duration": 1}]})", "layers[0].wave"},
      {R"({"layers": [{"freq": 440, "duration": 1}, {"freq": 440, "duration": 1, "env": {"attack": "fast"}}]})",
       "layers[1].env.attack: expected a number"},
      {R"({"layers": [{"freq": 440, "duration": -1}]})", "layers[0].duration: expected a number from"},
      {R"({"layers": [{"freq": 440}]})", "layers[0].duration: missing"},
      {R"({"layers": [{"wave": "square", "duration": 1}]})", "layers[0].freq"},
      {R"({"layers": [{"note": "H4", "duration": 1}]})", "layers[0].note: unknown note name 'H4'"},
      {R"({"layers": [{"notes": "C4:1 E4:x G4:1"}]})", "layers[0].notes: token 2 'E4:x'"},
      {R"({"layers": [{"notes": "C4:1 Q4:1"}]})", "unknown note name 'Q4'"},
      {R"({"layers": [{"notes": ""}]})", "layers[0].notes: no notes"},
      {R"({"layers": [{"notes": "C4:1", "freq": 440}]})", "layers[0]: give one of"},
      {R"({"layers": [{"freq": 440, "duration": 1, "filter": {"type": "notch", "cutoff": 100}}]})", "layers[0].filter.type"},
      {R"({"layers": [{"freq": 440, "duration": 1, "filter": {"type": "lowpass"}}]})", "layers[0].filter.cutoff: missing"},
      {R"({"layers": [{"freq": 440, "duration": 1, "voices": 2.5}]})", "layers[0].voices: expected a whole number"},
      {R"({"layers": [{"freq": 440, "duration": 1, "tempo": 90}]})", "layers[0].tempo: only for a layer with notes"},
      {R"({"layers": [{"wave": "noise", "scatter": {"count": 3}}]})", "layers[0].scatter.span: missing"},
      {R"({"layers": [{"notes": "C4:100", "repeat": 100}], "tempo": 60})", "length: the layers last"},
      {R"({"echo": {"feedback": 0.5, "mix": 0.3}, "layers": [{"freq": 440, "duration": 1}]})", "echo.delay: missing"},
      {R"([1, 2])", "expected an object"},
      {R"({"layers": [ )", "(json)"},
      {R"({"layers": [{"freq": 1e999, "duration": 1}]})", "(json)"},
      // Short recipes, every field in range, that would take minutes to render.
      {R"({"layers": [{"voices": 8, "scatter": {"count": 20000, "span": 60, "low": 100, "high": 2000, "minDuration": 25, "maxDuration": 30}}]})",
       "(top): rendering would work out"},
      {R"({"echo": {"delay": 3, "feedback": 0.95, "mix": 1}, "layers": [{"freq": 440, "duration": 20}]})",
       "more than the 100000000 allowed"},
      {R"({"loop": true, "length": 120, "layers": [{"notes": "C4+E4+G4+B4:240", "voices": 8, "tempo": 120}]})",
       "rendering would work out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<SynthRecipe> r = SynthRecipe::ParseText(c.text, "sounds/Bad.json");
    EXPECT_FALSE(r);
    const std::string& error = r.error();
    // rfind with a start of 0 can only match at index 0, so this checks that the message begins
    // with the file name.
    EXPECT_EQ(error.rfind("sounds/Bad.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
}

TEST(SynthNotes, NamesGiveEqualTemperedFrequencies) {
  struct Case {
    const char* name;
    double hz;
  };
  // A flat keeps the octave number of its letter, so Cb4 is a semitone under C4 and equals B3. C-1
  // is 69 semitones below A4: 440 x 2^(-69/12) = 8.1758.
  for (const Case c : {Case{"A4", 440.0}, Case{"A3", 220.0}, Case{"C4", 261.6256}, Case{"C#4", 277.1826}, Case{"Db4", 277.1826},
                       Case{"B3", 246.9417}, Case{"Cb4", 246.9417}, Case{"E2", 82.4069}, Case{"C-1", 8.1758}, Case{"a4", 440.0}}) {
    double hz = 0.0;
    EXPECT_TRUE(NoteFrequency(c.name, hz)) << c.name;
    EXPECT_NEAR(hz, c.hz, 1e-3) << c.name;
  }
  // The accidental goes before the octave, and the octave cannot be left out. R is a rest inside a
  // notes string, but it has no frequency, so it is refused here.
  for (const char* bad : {"", "A", "H4", "A#", "A44", "4A", "A4#", "R"}) {
    double hz = 0.0;
    EXPECT_FALSE(NoteFrequency(bad, hz)) << bad;
  }
}

TEST(SynthRender, ASineHasItsEnergyAtItsPitch) {
  auto mix = Synth::Render(Parse(R"({"layers": [{"freq": 440, "duration": 1, "volume": 0.5}]})"));
  // Leaving out the first and last 0.1 s keeps the note's start and end from spreading energy. The
  // remaining 0.8 s holds a whole number of cycles of each frequency compared (352 of 440 Hz, 264
  // of 330 Hz), so hardly any leaks from one to another.
  auto left = Channel(mix, 0, 0.1, 0.9);
  const double at440 = PowerAt(left, 440.0);
  for (double other : {220.0, 330.0, 660.0, 880.0, 2000.0}) EXPECT_GT(at440, 1000.0 * PowerAt(left, other)) << other;
  EXPECT_NEAR(ZeroCrossingHz(left), 440.0, 3.0);
  EXPECT_NEAR(Rms(left), 0.5 / std::sqrt(2.0), 0.01);
}

TEST(SynthRender, EveryWaveSoundsAtItsPitchAndStaysInRange) {
  for (const char* wave : {"sine", "square", "saw", "triangle"}) {
    SCOPED_TRACE(wave);
    auto mix = Synth::Render(Parse(std::string(R"({"layers": [{"wave": ")") + wave + R"(", "freq": 220, "duration": 0.5}]})"));
    auto left = Channel(mix, 0, 0.05, 0.45);
    const double fundamental = PowerAt(left, 220.0);
    // 300 Hz is not a multiple of 220 Hz, so the overtones of the richer waves do not land on it.
    EXPECT_GT(fundamental, 50.0 * PowerAt(left, 300.0));
    // ASSERT stops at the first sample out of range instead of reporting thousands of them.
    for (float v : mix) ASSERT_LE(std::abs(v), 1.0f);
  }
}

TEST(SynthRender, AnEnvelopeRisesHoldsAndEndsSilent) {
  auto recipe = Parse(R"({"layers": [{"freq": 440, "duration": 0.5,
      "env": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}}]})");
  EXPECT_NEAR(recipe.length, 0.7, 1e-6);  // held time and release
  auto mix = Synth::Render(recipe);
  EXPECT_LT(Rms(Channel(mix, 0, 0.0, 0.05)), Rms(Channel(mix, 0, 0.05, 0.1)));  // attack ramps up
  EXPECT_NEAR(Rms(Channel(mix, 0, 0.25, 0.5)), 0.5 / std::sqrt(2.0), 0.01);     // sustain level
  EXPECT_LT(Rms(Channel(mix, 0, 0.6, 0.7)), Rms(Channel(mix, 0, 0.5, 0.6)));    // release falls
  // The last 2 ms of a 0.2 s release. A straight line down from 0.5 would still stand at 0.005
  // here, so the 0.001 tolerance asks for a release that flattens out as it nears zero.
  auto tail = Channel(mix, 0, 0.7 - 0.002);
  for (float v : tail) EXPECT_NEAR(v, 0.0f, 1e-3f);
  // Samples are interleaved, so size - 2 is the left sample of the last frame.
  EXPECT_NEAR(mix[mix.size() - 2], 0.0f, 1e-6f);
}

TEST(SynthRender, GlidesMoveEvenlyInPitchAndHoldTheirTarget) {
  struct Case {
    const char* layer;
    double midTime, midHz;    // halfway through the glide: the geometric mean of its ends
    double holdFrom, holdHz;  // after the glide (0: the glide lasts the whole note)
  };
  // Sweeps are in semitones: -24 takes 800 Hz down two octaves to 200, and 12 takes 400 up to 800,
  // passing 400 x sqrt(2) = 565.69 halfway.
  for (const Case c : {Case{R"({"freq": 200, "freqEnd": 800, "duration": 1})", 0.5, 400.0, 0.0, 0.0},
                       Case{R"({"freq": 800, "sweep": -24, "sweepTime": 0.6, "duration": 1})", 0.3, 400.0, 0.65, 200.0},
                       Case{R"({"freq": 400, "sweep": 12, "sweepTime": 0.5, "duration": 1})", 0.25, 565.69, 0.55, 800.0}}) {
    SCOPED_TRACE(c.layer);
    auto mix = Synth::Render(Parse(std::string(R"({"layers": [)") + c.layer + "]}"));
    // The window is centred on the midpoint, so the higher pitches on one side of it about balance
    // the lower ones on the other.
    EXPECT_NEAR(ZeroCrossingHz(Channel(mix, 0, c.midTime - 0.05, c.midTime + 0.05)), c.midHz, c.midHz * 0.03);
    if (c.holdFrom > 0.0) {
      EXPECT_NEAR(ZeroCrossingHz(Channel(mix, 0, c.holdFrom, 1.0)), c.holdHz, c.holdHz * 0.02);
    }
  }
}

TEST(SynthRender, FiltersCutWhatTheyShould) {
  // The argument is pasted in as raw JSON after the volume, so it must begin with a comma; an
  // empty one leaves the noise unfiltered.
  auto noise = [](const char* filter) {
    return Channel(
        Synth::Render(Parse(std::string(R"({"layers": [{"wave": "noise", "duration": 1, "volume": 0.3)") + filter + "}]}")), 0,
        0.1, 0.9);
  };
  auto open = noise("");
  auto low = noise(R"(, "filter": {"type": "lowpass", "cutoff": 500})");
  auto high = noise(R"(, "filter": {"type": "highpass", "cutoff": 5000})");
  // Noise has no fixed power at one frequency, so the unfiltered rendering is the yardstick. The
  // ratios are of power: 0.01 means a tenth of the amplitude.
  EXPECT_LT(PowerAt(low, 8000.0), 0.01 * PowerAt(open, 8000.0));
  EXPECT_GT(PowerAt(low, 200.0), 0.3 * PowerAt(open, 200.0));
  EXPECT_LT(PowerAt(high, 200.0), 0.01 * PowerAt(open, 200.0));
  EXPECT_GT(PowerAt(high, 10000.0), 0.3 * PowerAt(open, 10000.0));
}

TEST(SynthRender, PanSendsALayerToOneSide) {
  auto mix = Synth::Render(Parse(
      R"({"layers": [{"freq": 440, "duration": 0.3, "pan": -1, "volume": 0.3}, {"freq": 660, "duration": 0.3, "pan": 0.5, "volume": 0.3}]})"));
  auto left = Channel(mix, 0), right = Channel(mix, 1);
  EXPECT_LT(PowerAt(right, 440.0), 1e-6 * PowerAt(left, 440.0));
  // A layer's pan is not the law PanLevels applies to voices: that one leaves about 0.541 on the
  // far side at 0.5, a power ratio of 0.293, which would fail here.
  EXPECT_NEAR(PowerAt(left, 660.0) / PowerAt(right, 660.0), 0.25, 0.02);  // half level on the left
}

TEST(SynthRender, NoteSequencesFollowTempoRestsAndRepeats) {
  auto recipe = Parse(R"({"tempo": 60, "layers": [{"notes": "A4:1 R:1 | E5:0.5 E5:0.5", "repeat": 2, "gate": 0.8,
      "env": {"attack": 0.01, "decay": 0, "sustain": 1, "release": 0.05}}]})");
  // Each round has four tokens, but the rest is not stored as a note and the bar line adds
  // nothing: 3 notes x 2 rounds.
  EXPECT_EQ(recipe.layers[0].notes.size(), 6u);
  // The last E5 is over at 5.5 + 0.4 + 0.05 = 5.95 s, so the length comes from the beats, with the
  // gap after the note included.
  EXPECT_NEAR(recipe.length, 6.0, 1e-9);  // two rounds of three beats at one beat per second
  auto mix = Synth::Render(recipe);
  EXPECT_NEAR(ZeroCrossingHz(Channel(mix, 0, 0.1, 0.7)), 440.0, 3.0);
  // With gate 0.8 the A4 is held for 0.8 s and released by 0.85 s. Exactly 0 is expected, as no
  // note adds anything to these frames.
  EXPECT_EQ(Rms(Channel(mix, 0, 0.9, 2.0)), 0.0);  // the rest, after the release
  EXPECT_NEAR(ZeroCrossingHz(Channel(mix, 0, 2.05, 2.35)), 659.26, 8.0);
  EXPECT_NEAR(ZeroCrossingHz(Channel(mix, 0, 3.1, 3.7)), 440.0, 3.0);  // the second round
  // A chord sounds all its notes.
  auto chord = Channel(Synth::Render(Parse(R"({"layers": [{"notes": "C4+E4+G4:2"}]})")), 0, 0.1, 0.8);
  for (double hz : {261.63, 329.63, 392.0}) EXPECT_GT(PowerAt(chord, hz), 100.0 * PowerAt(chord, 300.0)) << hz;
}

TEST(SynthRender, ALoopIsExactlyItsLengthAndTailsWrapToTheStart) {
  auto recipe = Parse(R"({"loop": true, "tempo": 60, "layers": [{"notes": "R:1.5 A4:0.5", "gate": 1,
      "env": {"attack": 0.01, "release": 0.4}}]})");
  EXPECT_NEAR(recipe.length, 2.0, 1e-9);
  auto mix = Synth::Render(recipe);
  EXPECT_EQ(mix.size(), 2u * 88200u);
  // The note's release runs past the end and sounds at the start of the clip instead.
  EXPECT_GT(Rms(Channel(mix, 0, 0.0, 0.2)), 0.05);
  // The wrapped release ends at 0.4 s and the note starts at 1.5 s, so the window between them
  // must be untouched.
  EXPECT_EQ(Rms(Channel(mix, 0, 0.5, 1.4)), 0.0);
  // The same without loop lets the tail lengthen the clip.
  auto once = Parse(R"({"tempo": 60, "layers": [{"notes": "R:1.5 A4:0.5", "gate": 1, "env": {"attack": 0.01, "release": 0.4}}]})");
  EXPECT_NEAR(once.length, 2.4, 1e-6);
  EXPECT_EQ(Rms(Channel(Synth::Render(once), 0, 0.0, 0.2)), 0.0);
}

TEST(SynthRender, EchoRepeatsOnTheOtherSide) {
  auto recipe = Parse(R"({"echo": {"delay": 0.25, "feedback": 0.5, "mix": 0.5},
      "layers": [{"freq": 880, "duration": 0.05, "pan": -1, "env": {"attack": 0.001, "release": 0.01}}]})");
  // The note itself takes 0.05 + 0.01 = 0.06 s, so this asks for room for more than six repeats.
  EXPECT_GT(recipe.length, 0.06 + 0.25 * 6);  // the clip lasts until the echo has died away
  auto mix = Synth::Render(recipe);
  EXPECT_GT(Rms(Channel(mix, 1, 0.25, 0.31)), 0.05);  // first repeat: right
  EXPECT_EQ(Rms(Channel(mix, 1, 0.1, 0.24)), 0.0);    // nothing between
  EXPECT_GT(Rms(Channel(mix, 0, 0.5, 0.56)), 0.02);   // second repeat: left again
  // Both windows cover the note's full 0.06 s, one and two delays later, so their levels compare
  // directly; feedback 0.5 makes each repeat weaker than the one before.
  EXPECT_LT(Rms(Channel(mix, 0, 0.5, 0.56)), Rms(Channel(mix, 1, 0.25, 0.31)));
}

TEST(SynthRender, LoudMixesAreLimitedNotWrapped) {
  // Gain 8 times volume 2 asks for a peak of 16, far over full scale.
  auto mix = Synth::Render(Parse(R"({"gain": 8, "layers": [{"wave": "square", "freq": 100, "duration": 0.2, "volume": 2}]})"));
  float peak = 0.0f;
  for (float v : mix) peak = std::max(peak, std::abs(v));
  EXPECT_LE(peak, 1.0f);
  // The lower bound matters too: a mix that was simply turned down a long way would pass the check
  // above.
  EXPECT_GT(peak, 0.95f);
}

TEST(SynthRender, IsDeterministicAndLeavesTheSharedGeneratorAlone) {
  // The layers use the parts that draw random values, noise and scatter, along with filter, crush,
  // detuned voices, vibrato and tremolo.
  const std::string text = R"({"layers": [
      {"wave": "noise", "duration": 0.3, "filter": {"type": "bandpass", "cutoff": 2000, "cutoffEnd": 500}},
      {"wave": "square", "scatter": {"count": 20, "span": 0.5, "low": "C3", "high": "C6"}, "crush": {"bits": 4, "rate": 8000}},
      {"wave": "saw", "notes": "C3:1 G3:1", "voices": 3, "detune": 15, "vibrato": {"rate": 5, "depth": 0.2}, "tremolo": {"rate": 6, "depth": 0.5}}]})";
  Random::InitState(99);
  const uint32_t expected = Random::NextUInt();
  Random::InitState(99);
  auto first = Synth::Render(Parse(text));
  // The generator was seeded with 99 again just before rendering, so its first draw equals
  // `expected` only if Parse and Render took nothing from it and did not reseed it.
  EXPECT_EQ(Random::NextUInt(), expected);
  EXPECT_EQ(Synth::Render(Parse(text)), first);
  // Another seed changes the noise and the scatter, and nothing else.
  auto reseeded = Parse(text);
  // The seed is part of the parsed layer, so it can be changed without touching the text.
  reseeded.layers[0].seed = 1234;
  EXPECT_NE(Synth::Render(reseeded), first);
}

}  // namespace
