// The console commands that need the user interface, audio and the window backend: a click
// goes through the pointer path to a button's data listener, `sounds` lists what plays, and
// `screenshot` refuses clearly where there is nothing to take.
#include "support/EngineFixture.h"

#include "engine/ConsoleCommands.h"
#include "engine/app/Application.h"
#include "engine/app/Platform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/null/NullAudio.h"
#include "engine/console/Console.h"
#include "engine/core/Screen.h"
#include "engine/scene/SceneLoader.h"

using namespace engine;

namespace {

class ModuleCommandsTest : public testsupport::EngineTest {
 protected:
  ModuleCommandsTest() {
    RegisterEngineTypes();
    RegisterConsoleCommands();
    Screen::width = 1920;
    Screen::height = 1080;
    SceneLoader::SetAssetsRoot(CRIBSHEET_FIXTURES_DIR);
    SceneLoader::Install(engine);
    engine.GetSystem<AudioSystem>().SetBackend(std::make_unique<NullAudio>());
    AudioClipLibrary::Get().Add(AudioClip::FromFloat("TestBeep", std::vector<float>(2 * AudioClip::kSampleRate, 0.1f)));
  }
  ~ModuleCommandsTest() override {
    SceneLoader::SetAssetsRoot("");
    Application::SetBackend(nullptr);
  }
  ConsoleResult Do(const std::string& line) { return console.Execute(line); }
  Console console;
};

TEST_F(ModuleCommandsTest, ClickPressesTheButtonAsAPlayerWould) {
  ASSERT_EQ(console.RunScriptText("load Panel\nframes 1", "setup").exitCode, 0);
  EXPECT_EQ(Do("sounds").output, std::vector<std::string>{"sounds ="});
  ASSERT_EQ(Do("click Canvas/Play").exitCode, 0) << Do("click Canvas/Play").error;
  // Down in the next frame, up (and the click) in the one after.
  Do("frames 1");
  EXPECT_EQ(Do("sounds").output, std::vector<std::string>{"sounds ="});
  Do("frames 1");
  EXPECT_EQ(Do("sounds").output, std::vector<std::string>{"sounds = TestBeep"});
  EXPECT_EQ(Do("get Speaker:AudioSource.isPlaying").output, std::vector<std::string>{"Speaker:AudioSource.isPlaying = true"});
}

TEST_F(ModuleCommandsTest, ClickRefusesWhatAPlayerCouldNotPress) {
  ASSERT_EQ(console.RunScriptText("load Panel\nframes 1", "setup").exitCode, 0);
  struct Case {
    const char* line;
    const char* fragment;
  };
  const Case cases[] = {
      {"click Nobody", "no object 'Nobody'"},
      {"click Speaker", "has no Button"},
      {"click Hidden", "not shown"},
      {"click", "usage: click"},
      {"sounds loud", "usage: sounds"},
  };
  for (const Case& c : cases) {
    ConsoleResult r = Do(c.line);
    EXPECT_EQ(r.exitCode, Console::kExitBadScript) << c.line;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.line << " gave: " << r.error;
  }
}

TEST_F(ModuleCommandsTest, ScreenshotNeedsAWindow) {
  ConsoleResult none = Do("screenshot shot.png");
  EXPECT_EQ(none.exitCode, Console::kExitBadScript);
  EXPECT_NE(none.error.find("no window backend"), std::string::npos) << none.error;
  std::unique_ptr<Platform> headless = CreateNullPlatform();
  std::string error;
  ASSERT_TRUE(headless->Init(PlatformOptions{}, error)) << error;
  Application::SetBackend(headless.get());
  ConsoleResult r = Do("screenshot shot.png");
  EXPECT_EQ(r.exitCode, Console::kExitBadScript);
  EXPECT_NE(r.error.find("shot.png"), std::string::npos) << r.error;
}

}  // namespace
