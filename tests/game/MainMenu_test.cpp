// The shipped menu and ending scenes as a player uses them: each day's launch (card, sounds, fade,
// level), launches that overlap, the help pages, quitting, the ending's way back, and a menu
// whose scene data is missing pieces. The exam levels are stand-ins registered in code.
#include "GameFixture.h"

#include "engine/app/Application.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/MainMenu.h"

namespace gametest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using game::MainMenu;

constexpr int kSecond = 60;

class MainMenuTest : public GameTest {
 protected:
  MainMenuTest() {
    engine::SceneLoader::Install(engine);
    for (int n = 1; n <= 4; ++n)
      engine.RegisterScene("Level_" + std::to_string(n), [](engine::Scene&) { GameObject::Create("Exam"); });
  }

  void LoadMenu() {
    ASSERT_TRUE(engine.LoadSceneNow("0_Menu")) << engine.lastLoadError();
    engine.Frame();
  }
  MainMenu& menu() { return *GameObject::Find("MainMenu")->GetComponent<MainMenu>(); }
  std::string sceneName() { return engine.activeScene()->name(); }
  bool Shown(const std::string& path) {
    GameObject* o = GameObject::Find(path);
    return o && o->activeInHierarchy();
  }
  // A press and release over the button, as a player makes it; the click lands two frames on.
  void Click(const std::string& path) {
    GameObject* o = GameObject::Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(testsupport::IsOk(engine.GetSystem<engine::UiSystem>().ClickButton(*o))) << path;
    engine.RunFrames(2);
  }
};

TEST_F(MainMenuTest, AKeyOrAClickSkipsTheRestOfTheCardAndDoesNothingElse) {
  struct Case {
    const char* name;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"a key", [this] { Tap(KeyCode::Space); }},
      // Over day 3's button, which the card covers: day 3 is not launched.
      {"a click", [this] { Click("Canvas/Levels/Level3/Button"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadMenu();
    Click("Canvas/StartButton");
    engine.RunFrames(kSecond);
    ASSERT_TRUE(Shown("Canvas/Day 1"));
    c.press();
    engine.RunFrames(2);
    EXPECT_EQ(sceneName(), "Level_1") << "the level follows at once, not 4 s after the launch";
    EXPECT_TRUE(IsPlaying("IntroDay")) << "the intro plays on into the level";
  }
}

TEST_F(MainMenuTest, EachDayLaunchesWithItsCardTheIntroSoundAndAFade) {
  struct Case {
    const char* button;
    int day;
  };
  for (const Case c : {Case{"Canvas/StartButton", 1}, Case{"Canvas/Levels/Level2/Button", 2},
                       Case{"Canvas/Levels/Level3/Button", 3}, Case{"Canvas/Levels/Level4/Button", 4}}) {
    SCOPED_TRACE(c.button);
    LoadMenu();
    engine.RunFrames(kSecond / 2);
    ASSERT_TRUE(IsPlaying("BGM")) << "the menu music runs before the launch";
    Click(c.button);
    for (int d = 1; d <= 4; ++d) EXPECT_EQ(Shown("Canvas/Day " + std::to_string(d)), d == c.day) << "card " << d;
    EXPECT_TRUE(IsPlaying("IntroDay"));
    EXPECT_FALSE(IsPlaying("BGM"));

    engine.RunFrames(4 * kSecond - 5);
    EXPECT_FALSE(Shown("Canvas/FadeOut"));
    engine.RunFrames(10);
    EXPECT_TRUE(Shown("Canvas/FadeOut"));
    EXPECT_EQ(sceneName(), "0_Menu");
    engine.RunFrames(kSecond);
    EXPECT_EQ(sceneName(), "Level_" + std::to_string(c.day));
    EXPECT_FALSE(IsPlaying("BGM"));
  }
}

// A launch before the menu music has started must not let it start afterwards: nothing in an
// exam stops "BGM", so it would play through the whole exam.
TEST_F(MainMenuTest, ALaunchBeforeTheMusicStartsKeepsTheMusicOutOfTheExam) {
  for (const char* button : {"Canvas/StartButton", "Canvas/Levels/Level3/Button"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(engine.LoadSceneNow("0_Menu")) << engine.lastLoadError();
    Click(button);  // well within the first quarter second
    engine.RunFrames(kSecond / 2);
    EXPECT_FALSE(IsPlaying("BGM"));
    engine.RunFrames(5 * kSecond);
    EXPECT_NE(sceneName(), "0_Menu");
    EXPECT_FALSE(IsPlaying("BGM"));
  }
}

// Nothing blocks a second launch: each runs its own sequence, and the one that ends first loads
// its level; two that end in the same frame leave the later request standing.
TEST_F(MainMenuTest, OverlappingLaunchesLoadTheLevelWhoseSequenceEndsFirst) {
  struct Case {
    int first, second;
    int framesBetween;
    const char* loaded;
  };
  for (const Case c : {Case{4, 2, 90, "Level_4"}, Case{2, 4, 90, "Level_2"}, Case{3, 1, 1, "Level_3"}, Case{2, 4, 0, "Level_4"}}) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    LoadMenu();
    menu().JumpGame(c.first);
    engine.RunFrames(c.framesBetween);
    menu().JumpGame(c.second);
    EXPECT_TRUE(Shown("Canvas/Day " + std::to_string(c.first)));
    EXPECT_TRUE(Shown("Canvas/Day " + std::to_string(c.second)));
    engine.RunFrames(5 * kSecond + 2 - c.framesBetween);
    EXPECT_EQ(sceneName(), c.loaded);
    engine.RunFrames(2 * kSecond);
    EXPECT_EQ(sceneName(), c.loaded) << "the other launch ended with the menu";
  }
}

TEST_F(MainMenuTest, TheHelpPagesTurnAndStopAtBothEnds) {
  LoadMenu();
  struct Step {
    const char* button;
    int page;
  };
  const Step steps[] = {{"PrevButton", 0}, {"NextButton", 1}, {"NextButton", 2}, {"NextButton", 3},
                        {"NextButton", 4}, {"NextButton", 4}, {"PrevButton", 3}, {"PrevButton", 2},
                        {"PrevButton", 1}, {"PrevButton", 0}, {"PrevButton", 0}};
  for (int p = 0; p < 5; ++p) EXPECT_EQ(Shown("Canvas/Help/Page" + std::to_string(p + 1)), p == 0);
  for (const Step& s : steps) {
    Click(std::string("Canvas/Help/") + s.button);
    SCOPED_TRACE(std::string(s.button) + " to page " + std::to_string(s.page));
    EXPECT_EQ(FieldOf(menu(), "currentPanel"), s.page);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(Shown("Canvas/Help/Page" + std::to_string(p + 1)), p == s.page) << "page " << p;
  }
  EXPECT_TRUE(IsPlaying("Key")) << "a page turn clicks";
}

TEST_F(MainMenuTest, QuitEndsTheGame) {
  LoadMenu();
  ASSERT_FALSE(engine::Application::quitRequested());
  Click("Canvas/QuitButton");
  EXPECT_TRUE(engine::Application::quitRequested());
}

// The day card covers the menu while a launch runs: the buttons behind it take no clicks.
TEST_F(MainMenuTest, TheDayCardTakesTheClicksMeantForTheMenuBehindIt) {
  // Each such click only skips the card: what lies behind it is not pressed.
  for (const char* behind : {"Canvas/QuitButton", "Canvas/Help/NextButton", "Canvas/Levels/Level4/Button"}) {
    SCOPED_TRACE(behind);
    LoadMenu();
    Click("Canvas/StartButton");
    ASSERT_TRUE(Shown("Canvas/Day 1"));
    LogCapture log;  // a covered click is a warning naming what lies on top
    Click(behind);
    EXPECT_FALSE(engine::Application::quitRequested());
    EXPECT_EQ(sceneName(), "Level_1");
  }
}

TEST_F(MainMenuTest, TheEndingGoesBackToTheMenuWithoutItsMusic) {
  // Leaving before the quarter second is up: the ending music has not started and never does.
  for (const int framesFirst : {0, kSecond}) {
    SCOPED_TRACE(framesFirst);
    engine::Time::SetTimeScale(0);  // as a won exam leaves it
    ASSERT_TRUE(engine.LoadSceneNow("Level_End")) << engine.lastLoadError();
    engine.RunFrames(framesFirst);
    EXPECT_EQ(IsPlaying("End"), framesFirst > 0);
    Click("Canvas/BackButton");
    engine.RunFrames(2);
    EXPECT_EQ(sceneName(), "0_Menu");
    engine.RunFrames(kSecond);
    EXPECT_FALSE(IsPlaying("End"));
    EXPECT_TRUE(IsPlaying("BGM")) << "the menu starts its own music";
  }
}

// A menu with missing pieces says which, once, at set-up, and its launches and page turns go on
// without them.
TEST_F(MainMenuTest, MissingSceneDataIsNamedAndSkipped) {
  engine.RegisterScene("Broken menu", [](engine::Scene&) {
    GameObject* bare = GameObject::Create("Bare entry");
    GameObject* entry = GameObject::Create("Entry");
    GameObject::Create("Button")->transform().SetParent(&entry->transform());
    entry->transform().GetChild(0)->gameObject().AddComponent<engine::ui::Button>();
    auto& m = GameObject::Create("MainMenu")->AddComponent<MainMenu>();
    m.level = {nullptr, bare, entry};
    m.day = {GameObject::Create("Card 1"), nullptr};
    m.helpPanels = {GameObject::Create("Page 1"), nullptr};
  });
  LogCapture log;
  ASSERT_TRUE(engine.LoadSceneNow("Broken menu"));
  engine.Frame();
  for (const char* line :
       {"level[0] is not assigned", "level[1]: 'Bare entry' has no button on its child 0", "day holds 2 entries, needs 4",
        "day[1] is not assigned", "helpPanels[1] is not assigned", "fadeOut is not assigned"}) {
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("MainMenu on 'MainMenu': ") + line)) << line;
  }
  const int errors = log.Count(LogLevel::Error);
  for (int i = 0; i < 5; ++i) menu().NextPanel();
  menu().PrevPanel();
  menu().JumpGame(2);
  menu().JumpGame(4);
  EXPECT_EQ(log.Count(LogLevel::Error), errors) << "each fault was told once";
  menu().JumpGame(5);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "there is no day 5 to launch"));
  engine.RunFrames(5 * kSecond + 2);
  EXPECT_EQ(sceneName(), "Level_4");
}

}  // namespace
}  // namespace gametest
