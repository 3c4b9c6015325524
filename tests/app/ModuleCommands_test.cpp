// The console commands that need the user interface, audio and the window backend: a click
// goes through the pointer path to a button's data listener (not past an open modal panel,
// and with a locked pointer only at the centre), `sounds` lists what plays, and `screenshot`
// refuses clearly where there is nothing to take.
#include "support/EngineFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/null/NullAudio.h"
#include "engine/backend/null/NullPlatform.h"
#include "engine/console/Console.h"
#include "engine/core/Screen.h"
#include "engine/runtime/ConsoleCommands.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/scene/SceneLoader.h"

using namespace engine;

namespace {

// Runs console command lines against fixture scenes and judges them by exit code, output text and
// which clip plays. The constructor registers the types and commands, points the loader at the
// fixture assets and adds a silent audio backend with one clip, which a pressed button is expected
// to start. A click command only queues the press, so tests run two frames before they look for
// the sound. `sounds` is thus the witness that a click reached its button.
class ModuleCommandsTest : public testsupport::EngineTest {
 protected:
  ModuleCommandsTest() {
    RegisterEngineTypes();
    RegisterConsoleCommands();
    // Clicks are aimed in screen coordinates and one test depends on the centre, so the size is
    // fixed before a scene is loaded.
    Screen::width = 1920;
    Screen::height = 1080;
    SceneLoader::SetAssetsRoot(CRIBSHEET_FIXTURES_DIR);
    SceneLoader::Install(engine);
    engine.GetSystem<AudioSystem>().SetBackend(std::make_unique<NullAudio>());
    // The clip must outlast the frames between the click and the check, or `sounds` would come
    // back empty although the button worked.
    AudioClipLibrary::Get().Add(AudioClip::FromFloat("TestBeep", std::vector<float>(2 * AudioClip::kSampleRate, 0.1f)));
  }
  ~ModuleCommandsTest() override { SceneLoader::SetAssetsRoot(""); }
  // Every line goes to the same console, and its result carries the exit code, the output lines
  // and the error text.
  ConsoleResult Do(const std::string& line) { return console.Execute(line); }
  Console console;
};

TEST_F(ModuleCommandsTest, ClickPressesTheButtonAsAPlayerWould) {
  ASSERT_EQ(console.RunScriptText("load Panel\nframes 1", "setup").exitCode, 0);
  EXPECT_EQ(Do("sounds").output, std::vector<std::string>{"sounds ="});
  ASSERT_EQ(Do("click Canvas/Play").exitCode, 0) << Do("click Canvas/Play").error;
  // Down in the next frame, up (and the click) in the one after.
  ASSERT_EQ(Do("frames 1").exitCode, 0);
  // The button is down by now but not yet released. Silence here shows that the press alone does
  // not count as a click.
  EXPECT_EQ(Do("sounds").output, std::vector<std::string>{"sounds ="});
  ASSERT_EQ(Do("frames 1").exitCode, 0);
  EXPECT_EQ(Do("sounds").output, std::vector<std::string>{"sounds = TestBeep"});
  EXPECT_EQ(Do("get Speaker:AudioSource.isPlaying").output, std::vector<std::string>{"Speaker:AudioSource.isPlaying = true"});
}

// The command itself succeeds, since a player can click there too, but one output line names the
// panel that takes the press. With the panel inactive the same command prints nothing and the
// button plays its clip, so the panel was the one obstacle.
TEST_F(ModuleCommandsTest, ClickOnAButtonUnderAModalPanelGivesThePressToThePanel) {
  ASSERT_EQ(console.RunScriptText("load Modal\nframes 1", "setup").exitCode, 0);
  ConsoleResult r = Do("click Canvas/Behind");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  ASSERT_EQ(r.output.size(), 1u);
  EXPECT_NE(r.output[0].find("'Canvas/Panel'"), std::string::npos) << r.output[0];
  ASSERT_EQ(Do("frames 2").exitCode, 0);
  EXPECT_EQ(Do("sounds").output, std::vector<std::string>{"sounds ="});
  // Closed, the panel lets the click through.
  ASSERT_EQ(Do("set Canvas/Panel:GameObject.activeSelf false").exitCode, 0);
  r = Do("click Canvas/Behind");
  EXPECT_EQ(r.output, std::vector<std::string>{});
  ASSERT_EQ(Do("frames 2").exitCode, 0);
  EXPECT_EQ(Do("sounds").output, std::vector<std::string>{"sounds = TestBeep"});
}

TEST_F(ModuleCommandsTest, ClickWithALockedPointerReachesOnlyTheScreenCentre) {
  // The panel is switched off in the setup, which leaves the pointer lock as the only thing that
  // can stop a click.
  ASSERT_EQ(console.RunScriptText("load Modal\nframes 1\nset Canvas/Panel:GameObject.activeSelf false", "setup").exitCode, 0);
  ASSERT_EQ(Do("set Input.lockState Locked").exitCode, 0);
  ConsoleResult r = Do("click Canvas/Aside");
  // Unlike a covered button, a target away from the centre is an error while the pointer is
  // locked: the message gives both the object and the reason.
  EXPECT_EQ(r.exitCode, Console::kExitBadScript);
  EXPECT_NE(r.error.find("'Canvas/Aside'"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("locked"), std::string::npos) << r.error;
  ASSERT_EQ(Do("click Canvas/Behind").exitCode, 0);  // it lies under the centre
  ASSERT_EQ(Do("frames 2").exitCode, 0);
  EXPECT_EQ(Do("sounds").output, std::vector<std::string>{"sounds = TestBeep"});
  // `Input` is static and not part of this fixture's console, so the lock is undone here.
  EXPECT_EQ(Do("set Input.lockState None").exitCode, 0);
}

TEST_F(ModuleCommandsTest, ClickRefusesWhatAPlayerCouldNotPress) {
  ASSERT_EQ(console.RunScriptText("load Panel\nframes 1", "setup").exitCode, 0);
  struct Case {
    const char* line;
    const char* fragment;
  };
  // Each line fails for a different reason: an object that does not exist, one without a Button,
  // one that is not shown, a missing argument and a surplus argument. Matching a fragment leaves
  // the rest of the wording free to change.
  const Case cases[] = {
      {"click Nobody", "no object 'Nobody'"}, {"click Speaker", "has no Button"},
      {"click Hidden", "not shown"},          {"click", "usage: click"},
      {"sounds loud", "usage: sounds"},
  };
  for (const Case& c : cases) {
    ConsoleResult r = Do(c.line);
    EXPECT_EQ(r.exitCode, Console::kExitBadScript) << c.line;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.line << " gave: " << r.error;
  }
}

// Two refusals are told apart: first the engine has no platform at all, then it has the null one,
// which starts up properly but has no picture to save. The second error must name the requested
// file.
TEST_F(ModuleCommandsTest, ScreenshotNeedsAWindow) {
  ConsoleResult none = Do("screenshot shot.png");
  EXPECT_EQ(none.exitCode, Console::kExitBadScript);
  EXPECT_NE(none.error.find("no window backend"), std::string::npos) << none.error;
  std::unique_ptr<Platform> headless = CreateNullPlatform();
  std::string error;
  ASSERT_TRUE(testsupport::IsOk(headless->Init(PlatformOptions{})));
  // Ownership moves to the engine here, so `headless` is empty afterwards.
  engine.SetPlatform(std::move(headless));
  ConsoleResult r = Do("screenshot shot.png");
  EXPECT_EQ(r.exitCode, Console::kExitBadScript);
  EXPECT_NE(r.error.find("shot.png"), std::string::npos) << r.error;
}

}  // namespace
