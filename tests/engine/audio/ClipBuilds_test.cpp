// When clip samples are made: lengths known from recipes without rendering (and equal to what
// rendering makes, for every shipped sound), headless runs that make no samples at all while the
// `sounds` command lists each name for the frames its length gives, each clip made once however
// many threads ask, and builds that stop cleanly when the engine ends or the scene changes.
#include "AudioFixture.h"

#include "engine/audio/Synth.h"
#include "engine/audio/SynthRecipe.h"
#include "engine/console/Console.h"
#include "engine/core/FileIO.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Names come from the recipe files on disk, so a sound added to the default assets joins these
// tests without being listed anywhere.
std::vector<std::string> ShippedSounds() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(CRIBSHEET_DEFAULT_ASSETS) / "sounds"))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  // A directory is walked in no set order; sorting gives the tests the same order on every run.
  std::sort(names.begin(), names.end());
  return names;
}

// The tests' own way from a recipe file to a recipe, without going through a clip. A file that
// cannot be read or parsed is recorded as a failure and yields an empty recipe, so the caller
// carries on instead of dereferencing an error.
SynthRecipe ParseFile(const std::string& path) {
  Result<std::string> text = ReadWholeFile(path);
  EXPECT_TRUE(text) << text.error();
  Result<SynthRecipe> recipe = SynthRecipe::ParseText(text ? *text : "", path);
  EXPECT_TRUE(recipe) << recipe.error();
  return recipe ? std::move(recipe).value() : SynthRecipe{};
}

// Recipes and a cache of their own, for one test.
class ClipBuilds : public audiotest::AudioTest {
 protected:
  // The cache folder in force is noted in the initialiser list, before the body replaces it. The
  // new cache folder is named but not created, which is why CacheIsEmpty accepts a missing one.
  ClipBuilds()
      : root_(fs::temp_directory_path() / ("cribsheet-clip-builds-" + std::to_string(::getpid()))),
        previousCache_(AudioClipLibrary::CacheFolder()) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "assets" / "sounds");
    AudioClipLibrary::SetAssetsRoot((root_ / "assets").string());
    AudioClipLibrary::SetCacheFolder((root_ / "cache").string());
  }
  // Builds stop first, so that no worker is still busy under root_ when the settings change and
  // the folder is removed.
  ~ClipBuilds() override {
    AudioClipLibrary::Get().StopBuilds();
    AudioClipLibrary::SetAssetsRoot("");
    AudioClipLibrary::SetCacheFolder(previousCache_);
    fs::remove_all(root_);
  }
  void Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed when the statement ends, so the recipe is on disk before
    // the caller loads it.
    std::ofstream(root_ / "assets" / "sounds" / (name + ".json")) << text;
  }
  // The error_code overloads report trouble without throwing. A folder that was not created counts
  // as empty, since nothing has been written there.
  bool CacheIsEmpty() const {
    std::error_code ec;
    return !fs::exists(root_ / "cache", ec) || fs::is_empty(root_ / "cache", ec);
  }

 private:
  fs::path root_;
  std::string previousCache_;
};

TEST_F(ClipBuilds, EveryShippedRecipeIsAsLongAsItsRenderedClip) {
  AudioClipLibrary::SetAssetsRoot(CRIBSHEET_DEFAULT_ASSETS);
  const std::vector<std::string> names = ShippedSounds();
  // Without this floor a wrong path or an empty folder would pass, because the loop below would
  // have nothing to check.
  ASSERT_GE(names.size(), 14u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto clip = AudioClip::Load(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->isReady());
    // Rendered apart from the clip, so the clip must still be unready afterwards. The render holds
    // both channels in one vector: 1000 frames are 2000 floats, hence the doubling of
    // samplesPerChannel.
    const std::vector<float> rendered = Synth::Render(ParseFile(AudioClipLibrary::RecipePath(name)));
    EXPECT_EQ(clip->samplesPerChannel() * 2, static_cast<int64_t>(rendered.size()));
    EXPECT_FALSE(clip->isReady()) << "knowing the length made no samples";
  }
}

TEST_F(ClipBuilds, EveryWayOfGivingALengthMatchesTheRender) {
  struct Case {
    const char* what;
    const char* recipe;
  };
  // No case carries an expected number. The length worked out from the recipe is held against the
  // size of a direct render, and then against what the clip's own builder makes.
  const Case cases[] = {
      {"a length given", R"({"length": 0.3, "layers": [{"freq": 440, "duration": 1}]})"},
      {"the shortest length", R"({"length": 0.001, "layers": [{"freq": 440, "duration": 1}]})"},
      {"a length that is not a whole frame", R"({"length": 0.123456789, "layers": [{"freq": 440, "duration": 0.1}]})"},
      {"until the release ends", R"({"layers": [{"freq": 440, "duration": 0.1, "env": {"release": 0.333}}]})"},
      {"a late start", R"({"layers": [{"freq": 440, "duration": 0.1, "start": 0.77}]})"},
      {"notes and rests", R"({"tempo": 97, "layers": [{"notes": "C4:1 R:0.5 E4+G4:0.25:0.5", "gate": 0.6}]})"},
      {"a loop of beats", R"({"loop": true, "tempo": 133, "layers": [{"notes": "C4:1 D4:1 E4:0.5", "repeat": 3}]})"},
      {"echoes", R"({"echo": {"delay": 0.13, "feedback": 0.6, "mix": 0.4}, "layers": [{"freq": 440, "duration": 0.1}]})"},
      {"scattered notes", R"({"layers": [{"wave": "noise", "scatter": {"count": 40, "span": 0.9}}]})"},
      {"layers of different lengths", R"({"layers": [{"freq": 440, "duration": 0.1}, {"freq": 220, "duration": 0.4}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("Case", c.recipe);
    // Every case reuses the name "Case", so the library has to forget the last clip before the new
    // text is loaded.
    AudioClipLibrary::Get().Clear();
    auto clip = AudioClip::Load("Case");
    ASSERT_NE(clip, nullptr);
    Result<SynthRecipe> recipe = SynthRecipe::ParseText(c.recipe, "case.json");
    ASSERT_TRUE(recipe) << recipe.error();
    EXPECT_EQ(clip->samplesPerChannel() * 2, static_cast<int64_t>(Synth::Render(*recipe).size()));
    // Capture starts just before data() makes the samples, so the errors counted are those of the
    // build.
    LogCapture log;
    EXPECT_EQ(static_cast<int64_t>(clip->data().size()), clip->samplesPerChannel() * 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the builder made as many samples as the length says";
  }
}

TEST_F(ClipBuilds, HeadlessRunsMakeNoSamplesAndListEachSoundForItsLength) {
  AudioClipLibrary::SetAssetsRoot(CRIBSHEET_DEFAULT_ASSETS);
  // The counters run on from earlier tests in the same process, so the test compares before and
  // after and does not expect zero.
  const AudioClipLibrary::Stats before = AudioClipLibrary::Get().stats();
  const std::vector<std::string> names = ShippedSounds();
  engine.RegisterScene("Everything", [&names](Scene&) {
    for (const std::string& name : names) {
      auto& s = GameObject::Create(name)->AddComponent<AudioSource>();
      s.clip = name;
      s.loop = name == "BGM";
    }
  });
  ASSERT_TRUE(engine.LoadSceneNow("Everything")) << engine.lastLoadError();
  for (const std::string& name : names) GameObject::Find(name)->GetComponent<AudioSource>()->Play();
  // A one-shot of another clip goes through the source too, so that way of playing is also shown
  // to make no samples.
  GameObject::Find("Key")->GetComponent<AudioSource>()->PlayOneShot("Win");
  engine.RunFrames(90);

  // "Key" beside a clip made in code of exactly its length: `sounds` lists the two on the same
  // frames, which is what it did when the recipe was rendered first.
  auto key = AudioClip::Load("Key");
  ASSERT_NE(key, nullptr);
  // Two zeros per frame give this clip the same length as "Key", but its samples exist from the
  // start.
  AudioClipLibrary::Get().Add(std::make_shared<AudioClip>("KeyInCode", std::vector<int16_t>(key->samplesPerChannel() * 2, 0)));
  auto& inCode = GameObject::Create("InCode")->AddComponent<AudioSource>();
  inCode.clip = "KeyInCode";
  auto& fromRecipe = *GameObject::Find("Key")->GetComponent<AudioSource>();
  RegisterAudioCommands();
  Console console;
  auto listed = [&](const std::string& name) {
    // The added space lets a name at the very end of the line match. Searching for " Key " with
    // both spaces keeps "KeyInCode" from counting as "Key".
    const std::string line = console.Execute("sounds").output.at(0) + " ";
    return line.find(" " + name + " ") != std::string::npos;
  };
  fromRecipe.Play();
  inCode.Play();
  // A clip is listed on every frame that begins before its end: 0.26 s is 15.6 frames, so 16. The
  // small subtraction keeps 0.25 s at 15 should rounding make the product a hair over.
  const int expectedFrames = static_cast<int>(std::ceil(key->length() * 60.0 - 1e-9));
  int framesListed = 0;
  // The list is read before each frame runs, so the first look is at the moment of starting. Sixty
  // looks are enough for a clip of up to one second.
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(listed("Key"), listed("KeyInCode"));
    framesListed += listed("Key") ? 1 : 0;
    engine.Frame();
  }
  EXPECT_EQ(framesListed, expectedFrames);

  AudioClipLibrary::Get().WaitForBuilds();  // were any asked for, they would be counted now
  const AudioClipLibrary::Stats after = AudioClipLibrary::Get().stats();
  EXPECT_EQ(after.synthesised, before.synthesised);
  EXPECT_EQ(after.fromCache, before.fromCache);
  for (const std::string& name : names) EXPECT_FALSE(AudioClip::Load(name)->isReady()) << name;
  EXPECT_TRUE(CacheIsEmpty());
}

// A clip whose builder counts its runs and takes a while, so that askers overlap.
struct CountedClip {
  std::atomic<int> runs{0};
  std::shared_ptr<AudioClip> clip;
  explicit CountedClip(int64_t frames) {
    // The builder holds a pointer to this object, so a CountedClip must stay where it is and
    // outlive any build of its clip.
    clip = std::make_shared<AudioClip>("Counted", frames, [this, frames](const std::stop_token&) {
      runs.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      return std::optional<std::vector<int16_t>>(std::vector<int16_t>(frames * 2, 7));
    });
  }
};

TEST_F(ClipBuilds, EachClipIsMadeOnceHoweverManyThreadsAskForIt) {
  CountedClip counted(1000);
  // Sized in advance, so each thread writes to a slot of its own and the vector never moves under
  // them.
  std::vector<const std::vector<int16_t>*> seen(8, nullptr);
  {
    // The jthreads join at the closing brace, so every slot is filled before the checks read it.
    std::vector<std::jthread> askers;
    for (size_t i = 0; i < seen.size(); ++i)
      askers.emplace_back([&, i] {
        // Half the askers pass true and half false, so both forms of the request race with each
        // other and with data().
        AudioClipLibrary::Get().Prepare(counted.clip, i % 2 == 0);
        seen[i] = &counted.clip->data();
      });
    AudioClipLibrary::Get().Prepare(counted.clip);
  }
  AudioClipLibrary::Get().WaitForBuilds();
  EXPECT_EQ(counted.runs.load(), 1);
  // Comparing addresses shows that all eight were given the one vector, not equal copies.
  for (const auto* data : seen) EXPECT_EQ(data, &counted.clip->data());
  EXPECT_EQ(counted.clip->data(), std::vector<int16_t>(2000, 7));
  // Ready: asking again does nothing.
  AudioClipLibrary::Get().Prepare(counted.clip, true);
  AudioClipLibrary::Get().WaitForBuilds();
  EXPECT_EQ(counted.runs.load(), 1);
}

TEST_F(ClipBuilds, AStoppedBuildLeavesTheClipToTheNextAsker) {
  std::atomic<int> runs{0};
  std::promise<void> started;
  auto clip = std::make_shared<AudioClip>("Endless", 100, [&](const std::stop_token& stop) -> std::optional<std::vector<int16_t>> {
    if (runs.fetch_add(1) == 0) {
      // A promise can be set once; the run count keeps the second run out of this branch.
      started.set_value();
      // The first run, on a worker, goes on until it is told to stop.
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return std::nullopt;
    }
    return std::vector<int16_t>(200, 3);
  });
  AudioClipLibrary::Get().Prepare(clip);
  // Without this wait the stop could come before the builder had begun. The call to data() might
  // then be the first run, which loops until a stop is requested.
  started.get_future().wait();
  AudioClipLibrary::Get().StopBuilds();
  EXPECT_FALSE(clip->isReady());
  // Asking after the stop runs the builder a second time, and it returns 200 samples: 100 frames
  // of two channels.
  EXPECT_EQ(clip->data(), std::vector<int16_t>(200, 3));
  EXPECT_EQ(runs.load(), 2);
}

// A device that wants samples (as the window's does) but plays nothing.
class SampleHungryAudio : public NullAudio {
 public:
  bool needsSamples() const override { return true; }
};

TEST(ClipBuildsUnderWay, TheSceneCanChangeAndTheEngineEndWhileClipsAreBeingMade) {
  AudioClipLibrary::SetAssetsRoot(CRIBSHEET_DEFAULT_ASSETS);
  const std::string previousCache = AudioClipLibrary::CacheFolder();
  AudioClipLibrary::SetCacheFolder("");  // every clip is synthesised: the longest builds there are
  const std::vector<std::string> names = ShippedSounds();
  // The rounds run 0, 1 and 2 frames of scene A before B is loaded, so the change meets the builds
  // at different stages.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    AudioClipLibrary::Get().Clear();
    {
      Engine e;
      RegisterCoreTypes();
      RegisterAudioTypes();
      e.SetFixedStep(1.0 / 60.0);
      // The device is in place before the first scene loads, so that load already finds one that
      // wants samples.
      e.GetSystem<AudioSystem>().SetBackend(std::make_unique<SampleHungryAudio>());
      auto scene = [&names](Scene&) {
        for (const std::string& name : names) GameObject::Create(name)->AddComponent<AudioSource>().clip = name;
      };
      e.RegisterScene("A", scene);
      e.RegisterScene("B", scene);
      ASSERT_TRUE(e.LoadSceneNow("A"));
      e.RunFrames(round);
      // Scene B names the same clips as A, so it asks again for sounds whose builds may still be
      // going.
      ASSERT_TRUE(e.LoadSceneNow("B"));
      e.RunFrames(1);
    }
    // The engine has ended: its builds were stopped and their threads joined. Whatever they
    // left unmade is made whole when next asked for.
    LogCapture log;
    for (const char* name : {"Key", "Footstep", "Wrong"}) {
      auto clip = AudioClip::Load(name);
      EXPECT_EQ(static_cast<int64_t>(clip->data().size()), clip->samplesPerChannel() * 2) << name;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
  AudioClipLibrary::Get().Clear();
  AudioClipLibrary::SetCacheFolder(previousCache);
  AudioClipLibrary::SetAssetsRoot("");
}

TEST_F(ClipBuilds, ASceneLoadHasTheWorkersMakeItsClipsForADeviceThatPlaysThem) {
  audio().SetBackend(std::make_unique<SampleHungryAudio>());
  Write("Song", R"({"layers": [{"freq": 220, "duration": 0.5}]})");
  Write("Ping", R"({"layers": [{"freq": 880, "duration": 0.05}]})");
  engine.RegisterScene("Songs", [](Scene&) {
    GameObject::Create("Radio")->AddComponent<AudioSource>().clip = "Song";
    GameObject::Create("Bell")->AddComponent<AudioSource>().clip = "Ping";
  });
  ASSERT_TRUE(engine.LoadSceneNow("Songs")) << engine.lastLoadError();
  // The load asks for the builds without waiting for them. Nothing here calls Play or data(), so
  // clips that are ready afterwards were made by the workers.
  AudioClipLibrary::Get().WaitForBuilds();
  EXPECT_TRUE(AudioClip::Load("Song")->isReady());
  EXPECT_TRUE(AudioClip::Load("Ping")->isReady());
  EXPECT_FALSE(CacheIsEmpty());
}

}  // namespace
