// The game's sound recipes in assets/sounds: every sound the game plays builds without a
// warning, has a sensible length and level, and the looping ones loop without a click.
// With CRIBSHEET_SOUND_WAV_DIR set, the clips are also written there as WAV files to listen to.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/SynthRecipe.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace engine;

namespace {

struct SoundCase {
  const char* name;
  float minLength, maxLength;  // seconds
  bool loops;                  // the recipe wraps its tails so the clip repeats seamlessly
};

const SoundCase kGameSounds[] = {
    {"BGM", 20.0f, 40.0f, true},    {"IntroDay", 1.0f, 5.0f, false}, {"Key", 0.02f, 0.25f, false},
    {"Enter", 0.1f, 0.8f, false},   {"Wrong", 0.2f, 1.0f, false},    {"Answered", 0.2f, 1.5f, false},
    {"Win", 1.5f, 6.0f, false},     {"End", 20.0f, 60.0f, true},     {"TowardsPlayer", 1.5f, 6.0f, false},
    {"Anomaly", 1.5f, 8.0f, false}, {"Glitch", 0.5f, 4.0f, true},    {"Sponsor", 3.0f, 20.0f, true},
    {"Footstep", 0.4f, 1.0f, true},  // two steps, looped while the teacher walks
    {"Chime", 0.5f, 4.0f, false},
};

double Rms(const AudioClip& clip) {
  double sum = 0.0;
  for (int16_t s : clip.data()) sum += (s / 32768.0) * (s / 32768.0);
  return std::sqrt(sum / static_cast<double>(clip.data().size()));
}

TEST(GameSounds, EveryRecipeBuildsWithASensibleLengthAndLevel) {
  AudioClipLibrary::SetAssetsRoot(CRIBSHEET_DEFAULT_ASSETS);
  for (const SoundCase& c : kGameSounds) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    auto clip = AudioClip::Load(c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_GE(clip->length(), c.minLength);
    EXPECT_LE(clip->length(), c.maxLength);
    // Loud enough to hear, and short of the limiter's ceiling, where it would start to distort.
    EXPECT_GT(clip->Peak(), 0.2f);
    EXPECT_LT(clip->Peak(), 0.9f);
    EXPECT_GT(Rms(*clip), 0.01);

    std::ifstream in(AudioClipLibrary::RecipePath(c.name));
    std::stringstream text;
    text << in.rdbuf();
    Result<SynthRecipe> recipe = SynthRecipe::ParseText(text.str(), c.name);
    ASSERT_TRUE(recipe) << recipe.error();
    EXPECT_EQ(recipe->loop, c.loops);
  }
}

TEST(GameSounds, OneShotsFadeOutAndLoopsJoinWithoutAClick) {
  AudioClipLibrary::SetAssetsRoot(CRIBSHEET_DEFAULT_ASSETS);
  for (const SoundCase& c : kGameSounds) {
    SCOPED_TRACE(c.name);
    auto clip = AudioClip::Load(c.name);
    ASSERT_NE(clip, nullptr);
    const auto& d = clip->data();
    const size_t n = d.size();
    // The largest step between neighbouring samples inside the clip, per channel.
    int largestStep = 0;
    for (size_t i = 2; i < n; ++i) largestStep = std::max(largestStep, std::abs(d[i] - d[i - 2]));
    for (int ch = 0; ch < 2; ++ch) {
      const int first = d[ch], last = d[n - 2 + ch];
      if (c.loops) {
        // Wrapping from the last frame to the first is no bigger a step than the clip has inside.
        EXPECT_LE(std::abs(first - last), largestStep) << "channel " << ch;
      } else {
        // A one-shot starts and ends near silence (no click when it starts or stops).
        EXPECT_LE(std::abs(first), 400) << "channel " << ch;
        EXPECT_LE(std::abs(last), 100) << "channel " << ch;
      }
    }
  }
}

TEST(GameSounds, WriteWavFilesWhenAsked) {
  const char* folder = std::getenv("CRIBSHEET_SOUND_WAV_DIR");
  if (!folder || !*folder) GTEST_SKIP() << "set CRIBSHEET_SOUND_WAV_DIR to write the game's sounds as WAV files";
  AudioClipLibrary::SetAssetsRoot(CRIBSHEET_DEFAULT_ASSETS);
  for (const SoundCase& c : kGameSounds) {
    auto clip = AudioClip::Load(c.name);
    ASSERT_NE(clip, nullptr) << c.name;
    Status written = clip->WriteWav(std::string(folder) + "/" + c.name + ".wav");
    EXPECT_TRUE(written) << written.error();
  }
}

}  // namespace
