// The sound manager: one source per named sound, the first manager surviving scene loads while
// later copies remove themselves before their scene starts, and lookup by exact name.
#include "GameFixture.h"

#include "game/SoundManager.h"

#include <gmock/gmock.h>

namespace gametest {
namespace {

using engine::AudioSource;
using engine::LogLevel;
using game::Sound;
using game::SoundManager;
using testing::ElementsAre;

// Small scenes are built in code and loaded through the engine, and the manager's effect is then
// read from its audio sources, the log and the device's voices. Entry values are put into a
// manager while its scene is built, and its sources are set up from them by the time the load and
// one frame are done. LoadManager comes first in each test, since it loads Level_1 and hands out
// the instance the test works on. A second load can then bring in a rival manager under another
// object name, while StartProbe records what the new scene looks like at Start.
Sound Entry(const char* name, const char* clip, float volume = 1, bool loop = false, bool music = false) {
  Sound s;
  s.name = name;
  s.audioClip = clip;
  s.volume = volume;
  s.loop = loop;
  s.BGMType = music;
  return s;
}

// What a component of the new scene sees when its Start runs.
class StartProbe : public engine::Behaviour {
 public:
  // Static, so a test can read what was seen without holding a pointer to a probe that belongs to
  // a scene.
  static inline SoundManager* managerSeen = nullptr;
  static inline GameObject* copySeen = nullptr;
  static inline bool started = false;
  void Start() override {
    started = true;
    managerSeen = GameObject::FindObjectOfType<SoundManager>();
    copySeen = GameObject::Find("Audio (scene copy)");
  }
};

class SoundManagerTest : public GameTest {
 protected:
  // Static fields keep their values from one test to the next, while the fixture is built anew for
  // each, so this keeps an earlier test's findings out.
  SoundManagerTest() {
    StartProbe::managerSeen = nullptr;
    StartProbe::copySeen = nullptr;
    StartProbe::started = false;
  }

  // A scene holding one manager on an object of that name.
  void RegisterSoundScene(const std::string& scene, const std::string& objectName, std::vector<Sound> sounds) {
    // The builder keeps its own list and copies it into the manager, so it can build the scene
    // again with the same sounds. Assigning after AddComponent is early enough because components
    // wake only once the builder has filled their fields.
    engine.RegisterScene(scene, [objectName, sounds = std::move(sounds)](engine::Scene&) {
      GameObject::Create("Probe")->AddComponent<StartProbe>();
      GameObject::Create(objectName)->AddComponent<SoundManager>().sounds = sounds;
    });
  }
  SoundManager& LoadManager(std::vector<Sound> sounds) {
    RegisterSoundScene("Level_1", "Audio", std::move(sounds));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return a reference.
    EXPECT_TRUE(engine.LoadSceneNow("Level_1"));
    engine.Frame();
    return *SoundManager::instance;
  }
  static AudioSource& SourceOf(SoundManager& m, size_t entry) { return *m.sounds.at(entry).source; }
};

TEST_F(SoundManagerTest, EachEntryGetsItsOwnSourceSetUpFromTheEntry) {
  SoundManager& m = LoadManager({Entry("Key", "gt.key", 0.7f, false, false), Entry("BGM", "gt.music", 0.25f, true, true)});
  std::vector<AudioSource*> sources = m.gameObject().GetComponents<AudioSource>();
  // Fatal, because the loop below indexes two sources.
  ASSERT_EQ(sources.size(), 2u);
  struct Expected {
    const char* clip;
    float volume;
    bool loop;
    const char* group;
  };
  const Expected expected[] = {{"gt.key", 0.7f, false, "Effects"}, {"gt.music", 0.25f, true, "Music"}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].clip);
    EXPECT_EQ(m.sounds[i].source, sources[i]);
    EXPECT_EQ(sources[i]->clip, expected[i].clip);
    // Exact comparison holds for 0.7f too, as the volume is passed on without arithmetic.
    EXPECT_EQ(sources[i]->volume, expected[i].volume);
    EXPECT_EQ(sources[i]->loop, expected[i].loop);
    // The entry's BGMType picks the group: false gives "Effects", true gives "Music".
    EXPECT_EQ(sources[i]->outputGroup, expected[i].group);
    EXPECT_FALSE(sources[i]->isPlaying());
  }
  m.Play("Key");
  m.Play("BGM");
  EXPECT_THAT(Playing(), ElementsAre("gt.key", "gt.music"));
}

TEST_F(SoundManagerTest, TheFirstManagerSurvivesALoadAndKeepsPlaying) {
  SoundManager& first = LoadManager({Entry("BGM", "gt.music", 0.5f, true, true)});
  first.Play("BGM");
  engine.RunFrames(30);
  const float before = SourceOf(first, 0).time();
  ASSERT_GT(before, 0.4f);

  // The copy names a different clip, so Playing() would show it if the new manager had taken over.
  RegisterSoundScene("Level_2", "Audio (scene copy)", {Entry("BGM", "gt.other", 1, true, true)});
  engine.RequestSceneLoad("Level_2");
  // The requested load is carried out within this frame, so the checks below already see Level_2.
  engine.Frame();
  EXPECT_EQ(engine.activeScene()->name(), "Level_2");
  EXPECT_EQ(SoundManager::instance, &first);
  EXPECT_EQ(first.gameObject().scene(), &engine.persistentScene());
  EXPECT_TRUE(SourceOf(first, 0).isPlaying());
  // A restarted source would have played for about one frame and read far less than the 0.4
  // reached before.
  EXPECT_GT(SourceOf(first, 0).time(), before) << "not restarted";
  EXPECT_THAT(Playing(), ElementsAre("gt.music"));
}

TEST_F(SoundManagerTest, ALaterCopyIsGoneBeforeAnyStartOfItsScene) {
  SoundManager& first = LoadManager({Entry("Key", "gt.key")});
  RegisterSoundScene("Level_2", "Audio (scene copy)", {Entry("Key", "gt.other")});
  // The probe of Level_1 has already set this flag and stored the first manager. Clearing it makes
  // the check below prove that the values come from the Start in Level_2.
  StartProbe::started = false;
  engine.RequestSceneLoad("Level_2");
  engine.Frame();
  ASSERT_TRUE(StartProbe::started);
  EXPECT_EQ(StartProbe::managerSeen, &first);
  EXPECT_EQ(StartProbe::copySeen, nullptr);
  EXPECT_EQ(engine.activeScene()->FindRoot("Audio (scene copy)"), nullptr) << "its whole object is destroyed";
  EXPECT_EQ(GameObject::FindObjectsOfType<SoundManager>().size(), 1u);
  // Callers that look the manager up by type reach the first one.
  GameObject::FindObjectOfType<SoundManager>()->Play("Key");
  EXPECT_THAT(Playing(), ElementsAre("gt.key"));
}

TEST_F(SoundManagerTest, PlayStartsFromTheBeginningAlsoWhilePlaying) {
  SoundManager& m = LoadManager({Entry("BGM", "gt.music", 1, true, true)});
  m.Play("BGM");
  engine.RunFrames(60);
  ASSERT_GT(SourceOf(m, 0).time(), 0.9f);
  m.Play("BGM");
  EXPECT_TRUE(SourceOf(m, 0).isPlaying());
  // No frame runs between Play and this check, so the time still shows the starting position.
  EXPECT_LT(SourceOf(m, 0).time(), 0.001f);
}

TEST_F(SoundManagerTest, StopAndPauseActOnTheNamedSoundOnly) {
  SoundManager& m = LoadManager({Entry("Sponsor", "gt.music", 1, true), Entry("BGM", "gt.other", 1, true, true)});
  m.Play("Sponsor");
  m.Play("BGM");
  engine.RunFrames(30);
  m.Pause("Sponsor");
  EXPECT_FALSE(SourceOf(m, 0).isPlaying());
  EXPECT_TRUE(SourceOf(m, 1).isPlaying());
  const float pausedAt = SourceOf(m, 0).time();
  engine.RunFrames(30);
  // Pause keeps the position: 30 more frames leave it exactly where it was.
  EXPECT_EQ(SourceOf(m, 0).time(), pausedAt);
  m.Stop("BGM");
  EXPECT_FALSE(SourceOf(m, 1).isPlaying());
  EXPECT_TRUE(Playing().empty());
}

TEST_F(SoundManagerTest, AMissingNameWarnsExactlyAndChangesNothing) {
  SoundManager& m = LoadManager({Entry("Key", "gt.key"), Entry("bgm", "gt.music")});
  m.Play("Key");
  using Operation = void (SoundManager::*)(const std::string&);
  const std::pair<const char*, Operation> operations[] = {{"Play", &SoundManager::Play},
                                                          {"Stop", &SoundManager::Stop},
                                                          {"Pause", &SoundManager::Pause},
                                                          {"PlayOnce", &SoundManager::PlayOnce}};
  for (auto [what, operation] : operations) {
    SCOPED_TRACE(what);
    // A fresh capture for each operation, so exactly one line is expected from each call.
    engine::LogCapture log;
    (m.*operation)("BGM");  // names compare exactly: "bgm" is another sound
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].text, "SoundBGM is not found!");
    // No frame runs in this loop, so the short clip cannot end by itself and must still be playing
    // after each failed lookup.
    EXPECT_THAT(Playing(), ElementsAre("gt.key"));
  }
}

TEST_F(SoundManagerTest, OfTwoEntriesWithOneNameOnlyTheFirstIsEverUsed) {
  // Both entries loop, so a source that falls silent was paused or stopped and did not just reach
  // its end.
  SoundManager& m = LoadManager({Entry("Key", "gt.key", 1, true), Entry("Key", "gt.other", 1, true)});
  m.Play("Key");
  EXPECT_TRUE(SourceOf(m, 0).isPlaying());
  EXPECT_FALSE(SourceOf(m, 1).isPlaying());
  SourceOf(m, 1).Play();  // started some other way
  m.Pause("Key");
  EXPECT_FALSE(SourceOf(m, 0).isPlaying());
  EXPECT_TRUE(SourceOf(m, 1).isPlaying());
  m.Stop("Key");
  EXPECT_TRUE(SourceOf(m, 1).isPlaying());
}

TEST_F(SoundManagerTest, PlayOnceLayersTheClipOnlyWhenTheSoundIsSilent) {
  // Blip shares the clip but has volume 1, so a voice at 0.5 can only have taken its volume from
  // the Key entry.
  SoundManager& m = LoadManager({Entry("Key", "gt.key", 0.5f), Entry("Blip", "gt.key", 1)});
  m.Play("Key");
  const int voices = audioDevice->liveVoices();
  m.PlayOnce("Key");
  EXPECT_EQ(audioDevice->liveVoices(), voices) << "a playing sound gets no one-shot";
  EXPECT_THAT(Playing(), ElementsAre("gt.key"));

  engine.RunFrames(20);  // the 0.2 s clip ends
  ASSERT_FALSE(SourceOf(m, 0).isPlaying());
  m.PlayOnce("Key");
  EXPECT_TRUE(SourceOf(m, 0).isPlaying());
  EXPECT_THAT(Playing(), ElementsAre("gt.key"));
  // The one-shot plays at the entry's volume.
  bool found = false;
  // Looks through the voice ids below 64, skipping those without a voice. Each playing voice must
  // have the entry's volume, and `found` keeps the test from passing when none is playing.
  for (engine::VoiceId v = 0; v < 64; ++v)
    if (const auto* voice = audioDevice->Voice(v); voice && voice->state == engine::VoiceState::Playing) {
      EXPECT_FLOAT_EQ(voice->volume, 0.5f);
      found = true;
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace gametest
