// The scenes the game ships: each loads without a warning or error, and the exam scene is
// wired as the exam needs it (the named interface children, the panels' buttons, the sounds).
#include "GameFixture.h"

#include "engine/scene/SceneLoader.h"
#include "engine/scene/ScenePath.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/HostLink.h"
#include "game/MainThreadDispatcher.h"
#include "game/PlayerMode.h"
#include "game/SoundManager.h"
#include "game/advertising/VantoAdScript.h"
#include "game/hostlink/LocalHostSetup.h"

#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using game::PlayerMode;

class ShippedScenesTest : public GameTest {
 protected:
  ShippedScenesTest() {
    engine::SceneLoader::Install(engine);
    // As the game runs: with the host's services (ours, on the desktop).
    game::InstallLocalHost(engine, true);
  }

  // Loads a scene of assets/scenes and runs a few frames, with no warning or error on the way.
  void LoadClean(const std::string& name, int frames = 3) {
    LogCapture log;
    ASSERT_TRUE(engine.LoadSceneNow(name)) << engine.lastLoadError();
    engine.RunFrames(frames);
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Info) << name << ": " << line.text;
  }
};

TEST_F(ShippedScenesTest, EveryShippedSceneLoadsCleanly) {
  for (const char* name : {"Login", "0_Menu", "Level_1", "Level_2", "Level_3", "Level_4", "Level_End"}) {
    SCOPED_TRACE(name);
    LoadClean(name);
  }
}

// What the advertisements and the host link need of each scene: a dispatcher first, the
// advertisement component where its buttons call it, the host link where it starts.
TEST_F(ShippedScenesTest, EachSceneHoldsTheDispatcherTheAdvertisementsAndTheHostLink) {
  auto onClick = [](const char* path) {
    GameObject* o = engine::ScenePath::Find(path);
    EXPECT_NE(o, nullptr) << path;
    auto* button = o ? o->GetComponent<engine::ui::Button>() : nullptr;
    return button ? FieldOf(*button, "onClick").dump() : std::string();
  };
  for (const char* name : {"Login", "0_Menu", "Level_1", "Level_2", "Level_3", "Level_4"}) {
    SCOPED_TRACE(name);
    LoadClean(name);
    EXPECT_NE(engine.activeScene()->roots().front()->GetComponent<game::MainThreadDispatcher>(), nullptr)
        << "the dispatcher comes first";
    EXPECT_EQ(game::MainThreadDispatcher::live(),
              engine.activeScene()->roots().front()->GetComponent<game::MainThreadDispatcher>());
  }
  LoadClean("0_Menu");
  GameObject* menu = GameObject::Find("MainMenu");
  EXPECT_NE(menu->GetComponent<game::VantoAdScript>(), nullptr);
  EXPECT_NE(menu->GetComponent<game::HostLink>(), nullptr);
  EXPECT_NE(onClick("Canvas/QuitButton").find("HandleExitGame"), std::string::npos);
  for (const char* level : {"Level_1", "Level_2", "Level_3", "Level_4"}) {
    SCOPED_TRACE(level);
    LoadClean(level);
    EXPECT_NE(GameObject::Find("Ads")->GetComponent<game::VantoAdScript>(), nullptr);
    EXPECT_NE(GameObject::Find("NearTeacher")->GetComponent<game::HostLink>(), nullptr);
    EXPECT_NE(onClick("Canvas/IAA_Panel/Btn_Watch").find("ShowVideoAd"), std::string::npos);
    GameObject* guideObject = engine::ScenePath::Find("Canvas/Guide_Phone");
    ASSERT_NE(guideObject, nullptr);
    engine::Transform& guide = guideObject->transform();
    ASSERT_GE(guide.childCount(), 2);
    EXPECT_EQ(guide.GetChild(0)->gameObject().name, "Btn_Back");
    EXPECT_EQ(guide.GetChild(1)->gameObject().name, "Btn_AnswerAd");
    EXPECT_NE(onClick("Canvas/Guide_Phone/Btn_AnswerAd").find("ShowAnswerAds"), std::string::npos);
  }
  LoadClean("Login");
  EXPECT_NE(engine::ScenePath::Find("Canvas/StartButton"), nullptr);
}

TEST_F(ShippedScenesTest, TheExamSceneHasEverythingThePlayerViewLooksUp) {
  LoadClean("Level_1", 30);
  EXPECT_NE(GameObject::Find("Teacher"), nullptr);
  // Looked up under the canvas whether shown or not (the free-look guide is hidden in sheet view).
  engine::Transform& canvas = engine.activeScene()->FindRoot("Canvas")->transform();
  for (const char* path : {"QteCanvas", "Btn_Stop", "Guide_Idle", "Guide_Idle/Btn_Phone", "Guide_Idle/Btn_Sheet",
                           "Answer/Guide_Phone (1)/Btn_Back", "Guide_Phone/Btn_Back", "Caught_Left", "Caught_Right"})
    EXPECT_NE(canvas.Find(path), nullptr) << path;
  EXPECT_NE(GameObject::FindWithTag("Teacher"), nullptr);
  // The revive panel is found by its tag and hidden by scale, never deactivated.
  GameObject* offer = GameObject::FindWithTag("IAA");
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->transform().localScale, engine::Vector3(0));
  // After the opening glide: sheet view at the sheet anchor.
  EXPECT_TRUE(PlayerMode::isFacingSheet);
  GameObject* camera = GameObject::Find("Main Camera");
  EXPECT_EQ(camera->transform().position(), GameObject::Find("PlayerSeat/SheetView")->transform().position());
  EXPECT_EQ(camera->GetComponent<engine::Camera>()->fieldOfView, 30.0f);
}

// Every day's panels call the player view; the ending is offered on the last day's result only.
TEST_F(ShippedScenesTest, ThePanelButtonsCallThePlayerView) {
  struct Case {
    const char* button;
    const char* method;
  };
  for (const char* level : {"Level_1", "Level_2", "Level_3", "Level_4"}) {
    SCOPED_TRACE(level);
    LoadClean(level, 30);
    const bool last = std::string(level) == "Level_4";
    engine::Transform& canvas = engine.activeScene()->FindRoot("Canvas")->transform();
    EXPECT_EQ(canvas.Find("Result/Btn_Ending") != nullptr, last);
    std::vector<Case> cases = {Case{"IAA_Panel/Btn_Decline", "ShowResult"}, Case{"Result/Btn_Restart", "RestartGame"},
                               Case{"Result/Btn_Menu", "MainMenu"},         Case{"Pause/Btn_Resume", "PauseGame"},
                               Case{"Pause/Btn_Restart", "RestartGame"},    Case{"Pause/Btn_Menu", "MainMenu"}};
    if (last) cases.push_back(Case{"Result/Btn_Ending", "EndGame"});
    for (const Case& c : cases) {
      SCOPED_TRACE(c.button);
      auto* button = canvas.gameObject().FindChild<engine::ui::Button>(c.button);
      ASSERT_NE(button, nullptr);
      ASSERT_EQ(button->onClick.persistentListeners.size(), 1u);
      const auto& l = button->onClick.persistentListeners[0];
      EXPECT_EQ(l.target, GameObject::Find("Main Camera"));
      EXPECT_EQ(l.component, "PlayerMode");
      EXPECT_EQ(l.method, c.method);
    }
  }
}

TEST_F(ShippedScenesTest, TheExamSceneCarriesEverySoundTheGamePlays) {
  LoadClean("Level_1");
  auto* sounds = GameObject::FindObjectOfType<game::SoundManager>();
  ASSERT_NE(sounds, nullptr);
  std::vector<std::string> names;
  for (const auto& s : sounds->sounds) names.push_back(s.name);
  for (const char* name :
       {"BGM", "IntroDay", "Key", "Enter", "Wrong", "Answered", "Win", "End", "TowardsPlayer", "Anomaly", "Glitch", "Sponsor"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(ShippedScenesTest, ThePauseButtonPausesAndTheMenuStartsTheFirstExam) {
  SetStatic("YearTip", "isInit", true);  // the intro was seen: the presses go to the exam
  LoadClean("Level_1", 30);
  engine::Input::QueueKey(engine::KeyCode::E, true);  // free the pointer to use the buttons
  engine.Frame();
  ASSERT_TRUE(testsupport::IsOk(engine.GetSystem<engine::UiSystem>().ClickButton(*GameObject::Find("Canvas/Btn_Stop"))));
  engine.RunFrames(3);
  EXPECT_TRUE(PlayerMode::isPause);
  EXPECT_EQ(engine::Time::GetTimeScale(), 0.0f);
  // The pause panel is modal: the guides beside and behind it take nothing, the view stays.
  const bool down = PlayerMode::isFacingDown, sheet = PlayerMode::isFacingSheet;
  int tried = 0;
  for (const char* guide : {"Canvas/Guide_Idle/Btn_Phone", "Canvas/Guide_Idle/Btn_Sheet", "Canvas/Guide_Phone/Btn_Back",
                            "Canvas/Answer/Guide_Phone (1)/Btn_Back", "Canvas/Answer/Option_A", "Canvas/Btn_Stop"}) {
    SCOPED_TRACE(guide);
    GameObject* o = engine::ScenePath::Find(guide);
    ASSERT_NE(o, nullptr);
    if (!o->activeInHierarchy()) continue;
    ++tried;
    std::string note;
    ASSERT_TRUE(testsupport::IsOk(engine.GetSystem<engine::UiSystem>().ClickButton(*o, &note)));
    engine.RunFrames(3);
    EXPECT_NE(note.find("'Canvas/Pause'"), std::string::npos) << note;
    EXPECT_TRUE(PlayerMode::isPause);
    EXPECT_EQ(PlayerMode::isFacingDown, down);
    EXPECT_EQ(PlayerMode::isFacingSheet, sheet);
  }
  EXPECT_GE(tried, 2) << "the sheet view's guide and the pause button were shown";

  LoadClean("0_Menu");
  ASSERT_TRUE(testsupport::IsOk(engine.GetSystem<engine::UiSystem>().ClickButton(*GameObject::Find("Canvas/StartButton"))));
  engine.RunFrames(3);
  EXPECT_TRUE(GameObject::Find("Canvas/Day 1") != nullptr);
  engine.RunFrames(5 * 60 + 2);  // the intro card, the fade, then the level
  EXPECT_EQ(engine.activeScene()->name(), "Level_1");
}

}  // namespace
}  // namespace gametest
