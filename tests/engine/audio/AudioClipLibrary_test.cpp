// Clips by name: recipes built once and cached, missing or broken recipes warned about once
// (file and field) and answered with null, and sources that name them stay quiet and safe.
#include "AudioFixture.h"
#include "engine/scene/TypeBuilder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Looks up clips by name against recipe files in a scratch folder, and checks the cache, the
// warnings and the building of clips at scene load. On top of the audio fixture's engine and null
// device, this one makes a folder named after the process id and sets it as the assets root. Write
// puts a recipe in its sounds subfolder, where a Load, a source or a scene load then finds it by
// name. The library is shared, so the destructor takes the root away before deleting the folder.
class ClipLibraryTest : public audiotest::AudioTest {
 protected:
  ClipLibraryTest() {
    root = std::filesystem::temp_directory_path() / ("cribsheet-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "sounds");
    AudioClipLibrary::SetAssetsRoot(root.string());
  }
  ~ClipLibraryTest() override {
    AudioClipLibrary::SetAssetsRoot("");
    std::filesystem::remove_all(root);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(root / "sounds" / (name + ".json")) << text; }

  std::filesystem::path root;
};

TEST_F(ClipLibraryTest, BuildsARecipeOnceAndSharesIt) {
  Write("Beep", R"({"layers": [{"freq": 1000, "duration": 0.1, "env": {"release": 0.02}}]})");
  auto first = AudioClip::Load("Beep");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "Beep");
  // The release comes on top of the duration: 0.1 + 0.02 = 0.12 s, which is 5292 sample frames at
  // 44100 Hz.
  EXPECT_EQ(first->samplesPerChannel(), std::lround(0.12 * 44100));
  EXPECT_NEAR(first->length(), 0.12f, 1e-4f);
  Write("Beep", R"({"layers": [{"freq": 500, "duration": 2}]})");
  EXPECT_EQ(AudioClip::Load("Beep"), first);  // cached: the file is read once
  AudioClipLibrary::Get().Clear();
  // Clear drops the cached clip, so the rewritten file is read now. Without an env the length is
  // still 2.05 s for a duration of 2, so 0.05 s is added by default.
  EXPECT_NEAR(AudioClip::Load("Beep")->length(), 2.05f, 1e-4f);
}

TEST_F(ClipLibraryTest, AMissingOrBrokenRecipeWarnsOnceWithFileAndField) {
  Write("Typo", R"({"layers": [{"freq": 440, "duration": 1, "env": {"atack": 0.1}}]})");
  Write("NotJson", "{ layers: ");
  Write("Empty", "");
  struct Case {
    const char* name;
    std::vector<std::string> fragments;
  };
  const Case cases[] = {
      {"Nowhere", {"Nowhere", "no recipe", "sounds/Nowhere.json"}},
      {"Typo", {"sounds/Typo.json", "layers[0].env.atack", "unknown field"}},
      {"NotJson", {"sounds/NotJson.json", "(json)"}},
      {"Empty", {"sounds/Empty.json", "(json)"}},
      {"../escape", {"not a clip name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(AudioClip::Load(c.name), nullptr);
    // The second call must fail without a word, so a failed name is remembered as well as a built
    // one.
    EXPECT_EQ(AudioClip::Load(c.name), nullptr);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (const std::string& f : c.fragments) EXPECT_NE(log.lines()[0].text.find(f), std::string::npos) << log.lines()[0].text;
  }
}

TEST_F(ClipLibraryTest, ASourceWithABrokenClipStaysQuietAndSafe) {
  Write("Broken", R"({"layers": [{"wave": "kazoo", "freq": 1, "duration": 1}]})");
  AudioSource& s = MakeSource("Broken");
  LogCapture log;
  for (int round = 0; round < 2; ++round) {
    s.Play();
    s.PlayOneShot("Broken");
    s.Pause();
    s.UnPause();
    engine.RunFrames(3);
  }
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0f);
  EXPECT_TRUE(audio().PlayingNames().empty());
  // Two rounds call Play and PlayOneShot four times in all on the same broken name, yet only one
  // warning appears.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "layers[0].wave"));
  log.Clear();

  AudioSource& unnamed = MakeSource("");
  unnamed.Play();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "clip: none set"));
  // Fixing the name makes the source play.
  unnamed.clip = "OneSecond";
  unnamed.Play();
  EXPECT_TRUE(unnamed.isPlaying());
}

TEST_F(ClipLibraryTest, ScenesBuildTheirClipsWhenTheyLoad) {
  Write("Song", R"({"layers": [{"freq": 220, "duration": 0.5}]})");
  engine.RegisterScene("WithSong", [](Scene&) {
    // Set after AddComponent (as a manager configures its sources at start-up).
    auto& s = GameObject::Create("Player")->AddComponent<AudioSource>();
    s.clip = "Song";
  });
  ASSERT_TRUE(engine.LoadSceneNow("WithSong")) << engine.lastLoadError();
  // The clip is in the cache before anyone plays it: changing the file now changes nothing.
  Write("Song", R"({"layers": [{"freq": 220, "duration": 3}]})");
  auto* s = GameObject::Find("Player")->GetComponent<AudioSource>();
  s->Play();
  // 0.5 s plus the default 0.05 s tail, so the clip comes from the first text; the rewritten file
  // would give 3.05 s.
  EXPECT_NEAR(s->ResolveClip()->length(), 0.55f, 1e-4f);
}

TEST_F(ClipLibraryTest, LoadAllBuildsEveryRecipeOfTheFolder) {
  Write("A", R"({"layers": [{"freq": 220, "duration": 0.1}]})");
  Write("B", R"({"layers": [{"freq": 330, "duration": 0.1}]})");
  std::ofstream(root / "sounds" / "notes.txt") << "not a recipe";
  // Only .json files count as recipes, so notes.txt is passed over, and the tones the fixture
  // added from code are not listed.
  EXPECT_EQ(AudioClipLibrary::Get().LoadAll(), (std::vector<std::string>{"A", "B"}));
  // Both recipes are cached by now, and the result names just the clips that a call has newly
  // built.
  EXPECT_TRUE(AudioClipLibrary::Get().LoadAll().empty());
}

}  // namespace
