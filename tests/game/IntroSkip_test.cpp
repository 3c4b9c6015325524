// Skipping the intro in the shipped first exam: a key or a click while the intro shows ends it at
// once and does nothing else (the view does not move, no button is pressed); once the intro is
// over, or when it was seen already, presses go to the exam as ever.
#include "GameFixture.h"

#include "engine/scene/SceneLoader.h"
#include "engine/scene/ScenePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/PlayerMode.h"

#include <functional>
#include <string>

namespace gametest {
namespace {

using game::PlayerMode;

class IntroSkipTest : public GameTest {
 protected:
  IntroSkipTest() { engine::SceneLoader::Install(engine); }

  // The first exam, a little after it started: in the sheet view, with the intro still black.
  void LoadExam(bool introSeen) {
    SetStatic("YearTip", "isInit", introSeen);
    ASSERT_TRUE(engine.LoadSceneNow("Level_1")) << engine.lastLoadError();
    engine.RunFrames(30);
    ASSERT_TRUE(PlayerMode::isFacingSheet);
  }
  engine::ui::Image& Intro() { return *engine::ScenePath::Find("Canvas/IntroImage")->GetComponent<engine::ui::Image>(); }
  bool IntroShows() { return Intro().enabled() && Intro().color().a > 0; }
  void ClickBack() {
    // The pointer is freed without a key, which would be a press of its own.
    engine::Input::SetLockState(engine::CursorLockMode::None);
    ASSERT_TRUE(testsupport::IsOk(
        engine.GetSystem<engine::UiSystem>().ClickButton(*engine::ScenePath::Find("Canvas/Answer/Guide_Phone (1)/Btn_Back"))));
    engine.RunFrames(2);
  }
};

// Each press, in the view where it does something: what it does once the intro is over.
struct Press {
  const char* name;
  std::function<void()> setUp;  // before the press
  std::function<void()> press;
  std::function<bool()> didSomething;
};

TEST_F(IntroSkipTest, APressWhileTheIntroShowsSkipsItAndDoesNothingElse) {
  const Press presses[] = {
      {"the right button leaves the sheet", [] {}, [this] { TapMouse(1); }, [] { return !PlayerMode::isFacingSheet; }},
      {"a click on the back button leaves the sheet", [] {}, [this] { ClickBack(); }, [] { return !PlayerMode::isFacingSheet; }},
      // Free look as far as the player's flags go, so that Space would look down.
      {"Space in free look looks down", [] { PlayerMode::isFacingSheet = false; }, [this] { Tap(KeyCode::Space); },
       [] { return PlayerMode::isFacingDown; }},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.name);
    engine::TypeRegistry::Get().ResetStatics();
    LoadExam(false);
    ASSERT_TRUE(IntroShows());
    p.setUp();
    p.press();
    engine.RunFrames(30);
    EXPECT_FALSE(IntroShows()) << "skipped at once";
    EXPECT_FALSE(Intro().enabled());
    EXPECT_FALSE(p.didSomething()) << "the skipping press did more";
    EXPECT_TRUE(GetStatic("YearTip", "isInit").get<bool>());
    // The next press is the exam's again.
    p.press();
    engine.RunFrames(30);
    EXPECT_TRUE(p.didSomething()) << "the press after the skip";
  }
}

TEST_F(IntroSkipTest, PressesGoToTheExamOnceTheIntroIsOverOrWhenItWasSeen) {
  for (bool seen : {false, true}) {
    SCOPED_TRACE(seen ? "seen before" : "waited out");
    engine::TypeRegistry::Get().ResetStatics();
    LoadExam(seen);
    if (!seen) {
      // A second, then the fade of at most its length, and the frame that disables the image.
      engine.RunFrames(4 * 60);
      ASSERT_FALSE(IntroShows());
    }
    TapMouse(1);
    engine.RunFrames(30);
    EXPECT_FALSE(PlayerMode::isFacingSheet);
  }
}

}  // namespace
}  // namespace gametest
