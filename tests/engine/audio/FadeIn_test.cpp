// Fading in: the level of a source's own clip rises evenly from silence to full over the given
// playing time, a pause holds the ramp, and Play, Stop and the ramp's end leave the level whole.
#include "AudioFixture.h"

#include <cmath>
#include <sstream>
#include <string>

using namespace engine;
using audiotest::AudioTest;

namespace {

class AudioFadeIn : public AudioTest {};

// "OneSecond" at volume 0.8, faded in over 0.5 s (30 frames of 1/60 s); then a script of
// frames, pause, unpause, play, stop, fade (a new fade-in) and oneshot.
struct FadeCase {
  const char* name;
  const char* script;
  float fadeLevel;    // afterwards
  float voiceVolume;  // what the device was given for the source's own clip
};

const FadeCase kFadeCases[] = {
    {"silent as it starts", "", 0.0f, 0.0f},
    {"one frame played, one frame's share", "frames 1", 1.0f / 30.0f, 0.8f / 30.0f},
    {"half the way after half the time", "frames 15", 0.5f, 0.4f},
    {"whole once the time has passed", "frames 30", 1.0f, 0.8f},
    {"and stays whole", "frames 50", 1.0f, 0.8f},
    {"a pause holds the ramp", "frames 10 pause frames 100 unpause frames 1", 11.0f / 30.0f, 0.8f * 11.0f / 30.0f},
    {"a fade-in on a paused source resumes where it was", "frames 10 pause frames 5 fade frames 1", 11.0f / 30.0f,
     0.8f * 11.0f / 30.0f},
    {"Play during the ramp plays whole", "frames 10 play frames 1", 1.0f, 0.8f},
    {"Stop ends the ramp", "frames 10 stop", 1.0f, 0.0f},
    {"a new fade-in starts from silence", "frames 20 fade frames 1", 1.0f / 30.0f, 0.8f / 30.0f},
};

TEST_F(AudioFadeIn, RisesEvenlyOverPlayingTime) {
  for (const FadeCase& c : kFadeCases) {
    SCOPED_TRACE(c.name);
    AudioSource& s = MakeSource("OneSecond");
    s.volume = 0.8f;
    s.PlayFadingIn(0.5f);
    std::istringstream in(c.script);
    std::string op;
    while (in >> op) {
      if (op == "frames") {
        int n = 0;
        in >> n;
        engine.RunFrames(n);
      } else if (op == "pause") {
        s.Pause();
      } else if (op == "unpause") {
        s.UnPause();
      } else if (op == "play") {
        s.Play();
      } else if (op == "stop") {
        s.Stop();
      } else if (op == "fade") {
        s.PlayFadingIn(0.5f);
      } else {
        FAIL() << "unknown op " << op;
      }
    }
    EXPECT_NEAR(s.fadeLevel(), c.fadeLevel, 1e-4);
    // A stopped voice keeps the level it was last given; only a playing one is compared.
    if (VoiceOf(s)->state != VoiceState::Stopped) {
      EXPECT_NEAR(VoiceOf(s)->volume, c.voiceVolume, 1e-4);
    }
    GameObject::Destroy(&s.gameObject());
    engine.Frame();
  }
}

TEST_F(AudioFadeIn, OneShotsAndTheGroupAreNotFaded) {
  audio().effects().SetVolume(0.5f);
  AudioSource& s = MakeSource("OneSecond");
  s.outputGroup = "Effects";
  s.PlayFadingIn(1.0f);
  s.PlayOneShot("Blip");
  engine.RunFrames(6);  // a tenth of the way; the one-shot (0.25 s) still plays
  EXPECT_NEAR(VoiceOf(s)->volume, 0.5f * 0.1f, 1e-4);
  int full = 0;
  for (VoiceId v = 0; v < 64; ++v)
    if (const auto* info = null->Voice(v); info && info != VoiceOf(s) && info->state == VoiceState::Playing)
      full += info->volume == 0.5f ? 1 : 0;
  EXPECT_EQ(full, 1) << "the one-shot plays at the source's whole level";
}

TEST_F(AudioFadeIn, ANonPositiveOrNonFiniteLengthPlaysWholeAtOnce) {
  for (float seconds : {0.0f, -1.0f, std::nanf("")}) {
    AudioSource& s = MakeSource("OneSecond");
    s.PlayFadingIn(seconds);
    EXPECT_EQ(s.fadeLevel(), 1.0f);
    EXPECT_EQ(VoiceOf(s)->volume, 1.0f);
    GameObject::Destroy(&s.gameObject());
    engine.Frame();
  }
}

}  // namespace
