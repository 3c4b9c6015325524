// AudioSource on the null device: play, pause, stop and one-shot semantics, clip ends in real
// time, mixer groups, enabling and disabling, and the names the console lists.
#include "AudioFixture.h"

#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

#include <sstream>

using namespace engine;
using audiotest::AudioTest;

namespace {

// Runs a small script against a source: play, stop, pause, unpause, oneshot, frames N.
void RunScript(Engine& e, AudioSource& s, const std::string& script) {
  // Splits on white space: "play frames 30" gives the word play, then the word frames, whose count
  // is read from the same stream.
  std::istringstream in(script);
  std::string op;
  while (in >> op) {
    if (op == "play")
      s.Play();
    else if (op == "stop")
      s.Stop();
    else if (op == "pause")
      s.Pause();
    else if (op == "unpause")
      s.UnPause();
    else if (op == "oneshot")
      s.PlayOneShot("Blip");
    else if (op == "frames") {
      // A missing or unreadable count leaves 0, so no frame runs and the loop then ends.
      int n = 0;
      in >> n;
      e.RunFrames(n);
    } else {
      // FAIL returns from this function, which is why it must be void; the rest of the script is
      // skipped, but the caller goes on to its checks.
      FAIL() << "unknown op " << op;
    }
  }
}

// One row of the table: a script and the state expected after it. The expectations are separate
// because isPlaying also counts one-shots, while ownVoice and time follow the source's own clip.
// After "oneshot frames 6" the source is playing, yet its own voice is Stopped and its time is 0.
struct ControlCase {
  const char* name;
  bool loop;
  const char* script;
  bool playing;         // isPlaying afterwards
  VoiceState ownVoice;  // the source's own clip
  // A position in the clip, not the time elapsed: a loop of the 1 s clip after 90 frames, or 1.5
  // s, stands at 0.5.
  double time;          // seconds into its own clip
};

// "OneSecond" is 1 s long; "Blip" (the one-shot) 0.25 s; a frame is 1/60 s.
const ControlCase kControlCases[] = {
    {"play starts at the beginning", false, "play frames 30", true, VoiceState::Playing, 0.5},
    {"play while playing restarts", false, "play frames 30 play", true, VoiceState::Playing, 0.0},
    {"restart then runs on", false, "play frames 30 play frames 6", true, VoiceState::Playing, 0.1},
    {"pause holds the place and is not playing", false, "play frames 30 pause frames 30", false, VoiceState::Paused, 0.5},
    {"unpause resumes from the place", false, "play frames 30 pause frames 30 unpause frames 6", true, VoiceState::Playing, 0.6},
    {"play on a paused source resumes", false, "play frames 30 pause frames 10 play frames 6", true, VoiceState::Playing, 0.6},
    {"pause on a stopped source does nothing", false, "pause unpause frames 5", false, VoiceState::Stopped, 0.0},
    {"pause before play leaves play untouched", false, "pause play frames 6", true, VoiceState::Playing, 0.1},
    {"stop rewinds", false, "play frames 30 stop", false, VoiceState::Stopped, 0.0},
    {"unpause after stop stays stopped", false, "play frames 30 pause stop unpause frames 3", false, VoiceState::Stopped, 0.0},
    {"pause twice then one unpause resumes", false, "play frames 6 pause pause unpause frames 6", true, VoiceState::Playing, 0.2},
    {"a clip still plays just before its end", false, "play frames 59", true, VoiceState::Playing, 59.0 / 60.0},
    {"a clip ends when its length has passed", false, "play frames 60", false, VoiceState::Stopped, 0.0},
    {"pause after the end does nothing", false, "play frames 61 pause unpause", false, VoiceState::Stopped, 0.0},
    {"play after the end starts again", false, "play frames 70 play frames 3", true, VoiceState::Playing, 0.05},
    {"a loop wraps around", true, "play frames 90", true, VoiceState::Playing, 0.5},
    {"a paused loop stays paused", true, "play frames 90 pause frames 200", false, VoiceState::Paused, 0.5},
    {"a one-shot leaves the clip's place alone", false, "play frames 30 oneshot frames 6", true, VoiceState::Playing, 0.6},
    {"a one-shot on a stopped source plays alone", false, "oneshot frames 6", true, VoiceState::Stopped, 0.0},
    {"a one-shot ends after its own length", false, "oneshot frames 15", false, VoiceState::Stopped, 0.0},
    {"play during a one-shot starts the clip", false, "oneshot frames 6 play frames 6", true, VoiceState::Playing, 0.1},
    {"pause holds one-shots too", false, "oneshot pause frames 60", false, VoiceState::Stopped, 0.0},
    {"unpause resumes held one-shots", false, "oneshot frames 6 pause frames 60 unpause frames 6", true, VoiceState::Stopped, 0.0},
    {"stop ends one-shots", false, "play oneshot frames 3 stop unpause", false, VoiceState::Stopped, 0.0},
};

// Adds nothing to the fixture; it gives this group of tests a suite name of its own.
class AudioSourceControl : public AudioTest {};

TEST_F(AudioSourceControl, FollowsPlayPauseStopRules) {
  for (const ControlCase& c : kControlCases) {
    SCOPED_TRACE(c.name);
    // Each row gets a fresh source, so no pause or position carries over from the row before.
    AudioSource& s = MakeSource("OneSecond", c.name);
    s.loop = c.loop;
    RunScript(engine, s, c.script);
    EXPECT_EQ(s.isPlaying(), c.playing);
    const NullAudio::VoiceInfo* v = VoiceOf(s);
    // A source that was never played has no voice record, which counts as Stopped; rows that use
    // only one-shots depend on this.
    EXPECT_EQ(v ? v->state : VoiceState::Stopped, c.ownVoice);
    EXPECT_NEAR(s.time(), c.time, 1e-4);
    // The sources stay in the scene while later rows run, so each is silenced here; a looping one
    // would otherwise sound on.
    s.Stop();
  }
}

TEST_F(AudioSourceControl, OneShotsGiveTheirVoicesBackWhenTheyEnd) {
  AudioSource& s = MakeSource("OneSecond");
  s.Play();
  s.PlayOneShot("Blip");
  s.PlayOneShot("Blip", 0.5f);
  // One voice for the source's own clip and one for each of the two one-shots.
  EXPECT_EQ(null->liveVoices(), 3);
  // 16 frames are about 0.267 s, one frame more than the 15 that a 0.25 s clip needs.
  engine.RunFrames(16);  // 0.25 s have passed: both one-shots are over
  EXPECT_EQ(null->liveVoices(), 1);
  EXPECT_TRUE(s.isPlaying());
  // Starting the source again does not make another voice.
  s.Play();
  EXPECT_EQ(null->liveVoices(), 1);
}

TEST_F(AudioSourceControl, ClipsEndOnRealTimeWhateverTheTimeScale) {
  AudioSource& paused = MakeSource("OneSecond", "AtZero");
  Time::SetTimeScale(0.0f);
  paused.Play();
  // At scale 0 the scaled time stands still, so the clip can end after 60 frames only if it is
  // measured in real time.
  engine.RunFrames(59);
  EXPECT_TRUE(paused.isPlaying());
  engine.RunFrames(1);
  EXPECT_FALSE(paused.isPlaying());

  Time::SetTimeScale(4.0f);
  AudioSource& fast = MakeSource("OneSecond", "Fast");
  fast.Play();
  // Scaled by 4, these 30 frames would be 2 s and the 1 s clip would be over; in real time they
  // are 0.5 s.
  engine.RunFrames(30);
  EXPECT_TRUE(fast.isPlaying());
  EXPECT_NEAR(fast.time(), 0.5, 1e-4);
}

TEST_F(AudioSourceControl, UnevenFrameStepsAddUpToTheClipLength) {
  AudioSource& s = MakeSource("OneSecond");
  s.Play();
  // 7 steps of 1/7 s: rounding each to whole sample frames must not lose or gain the end.
  engine.SetFixedStep(1.0 / 7.0);
  // Six steps make 6/7 s, about 0.857 s, and the seventh completes the second. A step is 44100 / 7
  // = 6300 sample frames, so a count one short anywhere would leave the clip playing after the
  // seventh.
  engine.RunFrames(6);
  EXPECT_TRUE(s.isPlaying());
  engine.RunFrames(1);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceControl, DisablingDeactivatingOrDestroyingStops) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*act)(AudioSource&);
  };
  const Case cases[] = {
      {"disable", [](AudioSource& s) { s.SetEnabled(false); }},
      {"deactivate", [](AudioSource& s) { s.gameObject().SetActive(false); }},
      {"deactivate parent",
       [](AudioSource& s) {
         GameObject* parent = GameObject::Create("Parent");
         s.transform().SetParent(&parent->transform());
         // The source's own object is left active, so this checks that switching off a parent
         // reaches sources below it.
         parent->SetActive(false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource& s = MakeSource("OneSecond", c.name);
    // A looping clip has no end of its own, so only the action can silence it.
    s.loop = true;
    s.Play();
    s.PlayOneShot("Blip");
    // Taken after both starts, so the expected drop of 2 is the source's own voice and its
    // one-shot.
    const int before = null->liveVoices();
    c.act(s);
    // No frame has run since the action, so the source must stop at once and not at the next audio
    // step.
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(null->liveVoices(), before - 2);
    EXPECT_TRUE(audio().PlayingNames().empty());
  }
  AudioSource& doomed = MakeSource("OneSecond", "Doomed");
  doomed.Play();
  GameObject::Destroy(&doomed.gameObject());
  // A frame runs before the check so that the destruction can take effect.
  engine.Frame();
  EXPECT_EQ(null->liveVoices(), 0);
}

TEST_F(AudioSourceControl, PlayOnADisabledSourceWarnsAndPlaysNothing) {
  AudioSource& s = MakeSource("OneSecond");
  s.SetEnabled(false);
  LogCapture log;
  s.Play();
  s.PlayOneShot("Blip");
  EXPECT_FALSE(s.isPlaying());
  // The warning has to name the object; "Speaker" is the name MakeSource gives when none is
  // passed.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Speaker"));
  EXPECT_EQ(null->liveVoices(), 0);
}

TEST_F(AudioSourceControl, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
  GameObject* o = GameObject::Create("Radio");
  // Switched off before the component is added, so that clip and playOnAwake are set by the time
  // the source is first enabled.
  o->SetActive(false);
  auto& s = o->AddComponent<AudioSource>();
  s.clip = "OneSecond";
  s.playOnAwake = true;
  EXPECT_FALSE(s.isPlaying());
  o->SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  engine.RunFrames(30);
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  // The source was 0.5 s in when it was switched off, so a time of 0 shows a restart rather than a
  // resume.
  EXPECT_NEAR(s.time(), 0.0, 1e-6);
}

TEST_F(AudioSourceControl, PlayingNamesListWhatSoundsNow) {
  AudioSource& music = MakeSource("OneSecond", "Music");
  AudioSource& key = MakeSource("Blip", "Key");
  AudioSource& quiet = MakeSource("OneSecond", "Quiet");
  music.loop = true;
  music.Play();
  key.Play();
  quiet.Play();
  quiet.Pause();
  // The paused clip of Quiet is left out; otherwise OneSecond would be listed twice.
  EXPECT_EQ(audio().PlayingNames(), (std::vector<std::string>{"OneSecond", "Blip"}));
  quiet.PlayOneShot("Blip");  // a paused source's one-shot still sounds
  // 15 frames are exactly 0.25 s, enough to end both Blips, while Music loops on.
  engine.RunFrames(15);       // the key's 0.25 s clip is over, the one-shot too
  EXPECT_EQ(audio().PlayingNames(), (std::vector<std::string>{"OneSecond"}));
}

// --- mixer groups ---

class AudioGroups : public AudioTest {};

TEST_F(AudioGroups, VolumeIsSourceTimesGroupTimesMaster) {
  audio().master().SetVolume(0.8f);
  audio().music().SetVolume(0.5f);
  audio().effects().SetVolume(0.25f);
  struct Case {
    const char* group;
    float volume;
    float expected;
  };
  // The first row gives 0.5 * 0.5 * 0.8 = 0.2. A source routed to Master meets the master volume
  // once, 0.5 * 0.8 = 0.4, and one with no group named is treated the same way. Source volumes are
  // held to 0..1: 3.0 counts as 1, giving 0.5 * 0.8 = 0.4, and -1.0 counts as 0.
  for (const Case c : {Case{"Music", 0.5f, 0.2f}, Case{"Effects", 1.0f, 0.2f}, Case{"Master", 0.5f, 0.4f}, Case{"", 1.0f, 0.8f},
                       Case{"Music", 3.0f, 0.4f}, Case{"Music", -1.0f, 0.0f}}) {
    SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.volume));
    AudioSource& s = MakeSource("OneSecond");
    s.outputGroup = c.group;
    s.volume = c.volume;
    s.Play();
    ASSERT_NE(VoiceOf(s), nullptr);
    EXPECT_NEAR(VoiceOf(s)->volume, c.expected, 1e-6);
    s.Stop();
  }
}

TEST_F(AudioGroups, ChangesReachPlayingVoicesAtTheAudioStep) {
  AudioSource& s = MakeSource("OneSecond");
  s.outputGroup = "Music";
  s.loop = true;
  s.Play();
  // Uses the 1 s clip, not Blip, so it is still alive when the voices are examined after the
  // frames.
  s.PlayOneShot("OneSecond", 0.5f);
  audio().music().SetVolume(0.5f);
  s.volume = 0.5f;
  engine.Frame();
  // Source 0.5 times group 0.5, with the master still at full volume.
  EXPECT_NEAR(VoiceOf(s)->volume, 0.25f, 1e-6);
  int oneShots = 0;
  // The source exposes only its own voice id, so the one-shot is found by trying the first few ids
  // and skipping that one.
  for (VoiceId v = 0; v < 4; ++v)
    if (v != s.voice() && null->Voice(v)) {
      ++oneShots;
      // The one-shot's own scale is a further factor: 0.5 * 0.5 * 0.5 = 0.125.
      EXPECT_NEAR(null->Voice(v)->volume, 0.125f, 1e-6);
    }
  EXPECT_EQ(oneShots, 1);
  audio().master().SetVolume(0.0f);
  engine.Frame();
  EXPECT_EQ(VoiceOf(s)->volume, 0.0f);
  EXPECT_TRUE(s.isPlaying());  // silent, but still playing
}

TEST_F(AudioGroups, AnUnknownGroupWarnsOnceAndPlaysThroughMaster) {
  audio().master().SetVolume(0.5f);
  AudioSource& s = MakeSource("OneSecond");
  s.outputGroup = "Musik";
  LogCapture log;
  s.Play();
  // The repeated Play checks that the group name is complained about once, not at each start.
  s.Play();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "outputGroup"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Musik"));
  EXPECT_TRUE(s.isPlaying());
  // Only the master's 0.5 applies, as the unknown group adds no factor of its own.
  EXPECT_NEAR(VoiceOf(s)->volume, 0.5f, 1e-6);
}

TEST_F(AudioGroups, GroupVolumesAreClamped) {
  // NaN compares false with everything, so a clamp built from plain comparisons could let it
  // through; both range checks below would then fail.
  for (float v : {-0.5f, 2.0f, std::nanf("")}) {
    audio().music().SetVolume(v);
    EXPECT_GE(audio().music().volume(), 0.0f);
    EXPECT_LE(audio().music().volume(), 1.0f);
  }
}

// --- registration: what scene files and the console reach by name ---

class AudioRegistration : public AudioTest {};

TEST_F(AudioRegistration, FieldsMethodsAndMixerValuesAnswerByName) {
  const TypeInfo* type = TypeRegistry::Get().Find("AudioSource");
  ASSERT_NE(type, nullptr);
  for (const char* field :
       {"clip", "volume", "loop", "playOnAwake", "outputGroup", "spatialBlend", "minDistance", "maxDistance"}) {
    const FieldInfo* f = type->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    EXPECT_TRUE(f->authored) << field;
  }
  // These are computed while running, so they can be read by name but must not be marked as
  // authored data.
  for (const char* value : {"isPlaying", "time", "spatialGain", "pan"}) {
    const FieldInfo* f = type->FindField(value);
    ASSERT_NE(f, nullptr) << value;
    EXPECT_FALSE(f->authored) << value;
  }
  const TypeInfo* listener = TypeRegistry::Get().Find("AudioListener");
  ASSERT_NE(listener, nullptr);
  ASSERT_NE(listener->create, nullptr);
  AudioSource& s = MakeSource("");
  ValueContext ctx;
  // Goes through the registry with a JSON value instead of assigning the member, so the conversion
  // by name is tested too.
  EXPECT_TRUE(testsupport::IsOk(SetField(s, "clip", Json("OneSecond"), ctx)));
  EXPECT_TRUE(testsupport::IsOk(SetField(s, "outputGroup", Json("Effects"), ctx)));
  EXPECT_TRUE(CallMethod(s, "Play"));
  EXPECT_EQ(testsupport::FieldOf(s, "isPlaying"), Json(true));
  EXPECT_FALSE(SetField(s, "isPlaying", Json(false), ctx));  // read-only
  EXPECT_TRUE(CallMethod(s, "Pause"));
  EXPECT_EQ(testsupport::FieldOf(s, "isPlaying"), Json(false));
  EXPECT_TRUE(CallMethod(s, "UnPause"));
  EXPECT_TRUE(CallMethod(s, "Stop"));
  EXPECT_EQ(testsupport::FieldOf(s, "isPlaying"), Json(false));

  const TypeInfo* mixer = TypeRegistry::Get().Find("AudioMixer");
  ASSERT_NE(mixer, nullptr);
  const FieldInfo* music = mixer->FindStatic("musicVolume");
  ASSERT_NE(music, nullptr);
  // A static field belongs to no object, so null is passed where an instance would go.
  EXPECT_TRUE(testsupport::IsOk(music->set(nullptr, Json(0.25), ctx)));
  EXPECT_FLOAT_EQ(audio().music().volume(), 0.25f);
  // Still at full volume, which shows that setting the music group did not touch the effects
  // group.
  EXPECT_EQ(mixer->FindStatic("effectsVolume")->get(nullptr), Json(1.0f));
}

TEST_F(AudioRegistration, ReplacingTheDeviceStopsWhatPlayed) {
  AudioSource& s = MakeSource("OneSecond");
  s.Play();
  audio().SetBackend(std::make_unique<NullAudio>());
  // The fixture's pointer still refers to the device just replaced, so it is fetched anew before
  // liveVoices is read.
  null = static_cast<NullAudio*>(audio().backend());
  EXPECT_FALSE(s.isPlaying());
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  // The source needs a voice on the new device, as the one it held belonged to the old.
  EXPECT_EQ(null->liveVoices(), 1);
}

TEST_F(AudioRegistration, WithoutADeviceSourcesStaySilent) {
  audio().SetBackend(nullptr);
  AudioSource& s = MakeSource("OneSecond");
  LogCapture log;
  s.Play();
  s.Play();
  s.Pause();
  s.PlayOneShot("Blip");
  engine.Frame();
  EXPECT_FALSE(s.isPlaying());
  // The two Plays, the one-shot and the frame share a single notice, and it is Info because
  // running without a device is an accepted state.
  EXPECT_EQ(log.Count(LogLevel::Info), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

}  // namespace
