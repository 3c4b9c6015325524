// The settings panel as a player uses it, over the shipped menu and over an exam's pause: what
// it covers, how it closes and where that leaves the game, sliders and buttons changing and
// saving the settings, the key list, and a config folder that cannot be written. Then what
// the settings reach while the game runs: the mixer groups, the exam's mouse sensitivity, the
// frame cap, and the motion that is drawn with reduced motion.
#include "GameFixture.h"
#include "SettingsFolder.h"
#include "ThreatScene.h"

#include "engine/app/Application.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Volume.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GlitchFlicker.h"
#include "game/Language.h"
#include "game/MainMenu.h"
#include "game/PlayerMode.h"
#include "game/Settings.h"
#include "game/SettingsApplier.h"
#include "game/SettingsPanel.h"
#include "game/ShakeCamera.h"
#include "game/Timer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace gametest {
namespace {

namespace fs = std::filesystem;
using engine::Input;
using engine::LogCapture;
using engine::LogLevel;
using game::GameSettings;
using game::PlayerMode;
using game::SettingsPanel;
using game::SettingsStore;

// Each way the panel can be left: 关闭, Escape from a script, and Escape from the keyboard
// (which the game behind an overlay never sees).
enum class CloseBy { Button, Escape, KeyboardEscape };
// Both tests that walk this table load their scene anew for each case, so the ways to close stay
// independent; `name` goes into the failure trace.
const struct CloseCase {
  const char* name;
  CloseBy by;
} kCloses[] = {{"关闭", CloseBy::Button}, {"Escape", CloseBy::Escape}, {"Escape on the keyboard", CloseBy::KeyboardEscape}};

// The helpers act on the scene as a player would, through queued input, and most of them run the
// frames that the input needs. An ASSERT that fails inside a helper ends that helper only: the
// test that called it goes on, so the first failure in the output is the one to read.
class SettingsPanelTest : public GameTest {
 protected:
  SettingsPanelTest() {
    engine::SceneLoader::Install(engine);
    // Levels 2 to 4 are registered with a single object in them. The tests here load only the menu
    // and Level_1 themselves.
    for (int n = 2; n <= 4; ++n)
      engine.RegisterScene("Level_" + std::to_string(n), [](engine::Scene&) { GameObject::Create("Exam"); });
    // As the game does at start.
    game::SettingsApplier::Install();
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions cannot be used in a
    // constructor.
    EXPECT_TRUE(game::Language::Install(engine).ok());
  }

  void Load(const std::string& scene) {
    // The exam's first intro takes the first press to skip itself: these tests press at once.
    SetStatic("YearTip", "isInit", true);
    ASSERT_TRUE(engine.LoadSceneNow(scene)) << engine.lastLoadError();
    engine.RunFrames(30);
  }
  // A press and release over the button, as a player makes it; the click lands two frames on.
  // `note` gets the line when an open panel takes the press instead.
  void Click(const std::string& path, std::string* note = nullptr) {
    GameObject* o = GameObject::Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(*o, note))) << path;
    engine.RunFrames(2);
  }
  // The pointer goes down on the slider's track at fraction `from`, moves to `to` and, unless
  // `release` is false, goes up there.
  void Drag(const std::string& path, float from, float to, bool release = true) {
    // The pointer is aimed at the Track child, not at the whole row, so that a fraction of its
    // width stands for a fraction of the slider's range.
    GameObject* track = GameObject::Find(path + "/Track");
    ASSERT_NE(track, nullptr) << path;
    engine::UiPlacement where = ui().Locate(*track);
    ASSERT_TRUE(where.shown) << path;
    // Maps a fraction of the track to a point at half its height: 0 is the left edge, 1 the right
    // edge.
    auto at = [&](float f) { return engine::Vector2(where.rect.x + f * where.rect.w, where.rect.y + where.rect.h / 2); };
    // The position is queued before the press, so that the button goes down on the track and not
    // where the pointer was last.
    Input::QueuePointerPosition(at(from));
    Input::QueueMouseButton(0, true);
    engine.Frame();
    // The way is covered in four equal moves with a frame after each, so the slider sees a real
    // drag. From 0.9 to 0.25 the pointer stops at 0.7375, 0.575, 0.4125 and 0.25.
    for (int step = 1; step <= 4; ++step) {
      Input::QueuePointerPosition(at(from + (to - from) * static_cast<float>(step) / 4));
      engine.Frame();
    }
    // With `release` false the button is still down on return, and the test has to queue the
    // release itself.
    if (!release) return;
    Input::QueueMouseButton(0, false);
    engine.Frame();
  }
  engine::UiSystem& ui() { return engine.GetSystem<engine::UiSystem>(); }
  // A missing object counts as not shown, the same as an inactive one. When a test expects false,
  // the path has to be right for the check to mean anything.
  static bool Shown(const std::string& path) {
    GameObject* o = GameObject::Find(path);
    return o && o->activeInHierarchy();
  }
  static bool PanelShown() { return SettingsPanel::Find() && SettingsPanel::Find()->shown(); }
  // When there is no label the path comes back in the text, so that a comparison fails with a
  // readable message instead of a null pointer.
  static std::string Label(const std::string& path) {
    GameObject* o = GameObject::Find(path);
    auto* text = o ? o->FindChild<engine::ui::Text>("Label") : nullptr;
    return text ? text->text() : "(no label at " + path + ")";
  }
  // The path must name an object that has a Slider: neither pointer is checked.
  static engine::ui::Slider& SliderAt(const std::string& path) {
    return *GameObject::Find(path)->GetComponent<engine::ui::Slider>();
  }
  // Goes through Load, not Current, so a test can tell what has been saved from what only the
  // running game holds.
  static GameSettings Saved() { return SettingsStore::Load(); }
  // From the start of an exam to its pause panel.
  void PauseTheExam() {
    // Must start from a running exam: Escape toggles, so on a paused one it would resume instead.
    Tap(KeyCode::Escape);
    engine.Frame();
    ASSERT_TRUE(PlayerMode::isPause);
    ASSERT_TRUE(Shown("Canvas/Pause"));
  }
  // Only starts the closing. The caller must run at least one more frame before it checks that the
  // panel is gone.
  void CloseThePanel(CloseBy by) {
    switch (by) {
      case CloseBy::Button: Click("SettingsPanel/Close"); break;
      case CloseBy::Escape: Tap(KeyCode::Escape); break;
      case CloseBy::KeyboardEscape:
        // The key is held for one frame. Its release is only queued here and is taken in by the
        // caller's next frame.
        Input::QueueDeviceKey(KeyCode::Escape, true);
        engine.Frame();
        Input::QueueDeviceKey(KeyCode::Escape, false);
        break;
    }
  }
  // Works only in a scene with a "TimeCountdown" object, which means Level_1 here and not the
  // menu.
  static float TimeLeft() { return GameObject::Find("TimeCountdown")->GetComponent<game::Timer>()->timeLeft(); }

  // As a member it is built before the constructor's body runs, so the applier and the language
  // are installed with this folder's settings already in place. It is destroyed before the
  // GameTest base, which puts the config path back while the fixture's engine still exists.
  SettingsFolder folder{"panel"};
};

TEST_F(SettingsPanelTest, FromTheMenuItCoversEverythingAndClosesBackToTheMenu) {
  for (const CloseCase& c : kCloses) {
    SCOPED_TRACE(c.name);
    Load("0_Menu");
    Click("Canvas/SettingsButton");
    ASSERT_TRUE(PanelShown());
    EXPECT_TRUE(Input::overlay()) << "the game gets no keys while it shows";

    // The menu's buttons behind it take no click: the panel's backdrop takes it, or the row of
    // the panel that lies there.
    for (const char* behind : {"Canvas/StartButton", "Canvas/Help/NextButton", "Canvas/QuitButton", "Canvas/SettingsButton"}) {
      std::string note;
      // A new capture for each button, so that a warning found below belongs to this click and not
      // to an earlier one.
      LogCapture log;
      Click(behind, &note);
      // Two outcomes count as blocked: the note names the panel that took the press, or a warning
      // says that a part of the panel lies over the button.
      EXPECT_TRUE(note.find("SettingsPanel") != std::string::npos || log.Contains(LogLevel::Warning, "over 'SettingsPanel/"))
          << behind << ": " << note;
    }
    // Gives a click that wrongly got through the time to show its effect before the checks that
    // nothing happened.
    engine.RunFrames(10);
    EXPECT_FALSE(Shown("Canvas/Day 1")) << "no day was launched";
    // Still 0 although Help's NextButton was among those clicked. The same click moves it to 1
    // once the panel is closed, at the end of the case.
    EXPECT_EQ(FieldOf(*GameObject::Find("MainMenu")->GetComponent<game::MainMenu>(), "currentPanel"), 0);
    EXPECT_FALSE(engine::Application::quitRequested());

    CloseThePanel(c.by);
    engine.Frame();
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(Input::overlay());
    // The menu works again.
    Click("Canvas/Help/NextButton");
    EXPECT_EQ(FieldOf(*GameObject::Find("MainMenu")->GetComponent<game::MainMenu>(), "currentPanel"), 1);
  }
}

TEST_F(SettingsPanelTest, FromThePauseTheExamStaysStoppedAndClosingReturnsToThePause) {
  for (const CloseCase& c : kCloses) {
    SCOPED_TRACE(c.name);
    Load("Level_1");
    PauseTheExam();
    // Read after the pause has begun. With a time scale of 0 nothing may be subtracted, so the
    // comparison after 120 frames is exact.
    const float timeLeft = TimeLeft();
    Click("Canvas/Pause/Btn_Settings");
    ASSERT_TRUE(PanelShown());
    engine.RunFrames(120);
    EXPECT_EQ(engine::Time::GetTimeScale(), 0.0f);
    EXPECT_EQ(TimeLeft(), timeLeft);
    // The panel works on stopped time.
    Click("SettingsPanel/Captions");
    // Captions are off by default and the button toggles them. Without the reset at the end of the
    // case, the second round would turn them off again and fail here.
    EXPECT_TRUE(SettingsStore::Current().captions);

    CloseThePanel(c.by);
    // More than the one frame that closing needs, so that an Escape passed on to the exam would
    // have resumed it by now.
    engine.RunFrames(3);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(PlayerMode::isPause) << "the Escape that closed the panel did not also resume the exam";
    EXPECT_TRUE(Shown("Canvas/Pause"));
    EXPECT_EQ(engine::Time::GetTimeScale(), 0.0f);
    EXPECT_EQ(Input::lockState(), engine::CursorLockMode::None) << "the pause's free pointer";

    // The pause goes on as before: the next Escape resumes.
    Tap(KeyCode::Escape);
    engine.Frame();
    EXPECT_FALSE(PlayerMode::isPause);
    EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
    // Clean settings for the next case.
    ASSERT_TRUE(testsupport::IsOk(SettingsStore::Apply(GameSettings{})));
  }
}

TEST_F(SettingsPanelTest, ADraggedSliderIsHeardAtOnceAndSavedOnceWhenLetGo) {
  Load("0_Menu");
  Click("Canvas/SettingsButton");
  // Leaves the button down, so that the checks up to the release see the slider in the middle of a
  // drag.
  Drag("SettingsPanel/MusicVolume", 0.9f, 0.25f, false);
  EXPECT_NEAR(SettingsStore::Current().musicVolume, 0.25f, 0.02f);
  EXPECT_NEAR(audio().music().volume(), 0.25f, 0.02f) << "heard while it is dragged";
  // 1.0 is the default volume: the drag has changed the setting in memory and not yet the saved
  // one.
  EXPECT_EQ(Saved().musicVolume, 1.0f) << "not saved before it is let go";
  auto* shown = GameObject::Find("SettingsPanel/MusicVolume/Value")->GetComponent<engine::ui::Text>();
  // The expected text is worked out from the value in force, since the drag is only accurate to
  // about 0.02: a volume of 0.254 would read "25%".
  EXPECT_EQ(shown->text(), std::to_string(std::lround(SettingsStore::Current().musicVolume * 100)) + "%");

  Input::QueueMouseButton(0, false);
  engine.Frame();
  EXPECT_NEAR(Saved().musicVolume, 0.25f, 0.02f);
  // Exact on purpose: the volume must come back from saving and loading as the same float.
  EXPECT_EQ(Saved().musicVolume, SettingsStore::Current().musicVolume);
  EXPECT_EQ(SliderAt("SettingsPanel/EffectsVolume").value(), 1.0f) << "the other sliders stay";

  // A value set from outside (the console's `set`) applies and saves at once too.
  SliderAt("SettingsPanel/CaptionSize").SetValue(1.5f);
  // A value set without a drag has no release to wait for; one frame is enough to save it.
  engine.Frame();
  EXPECT_EQ(Saved().captionSize, 1.5f);
  auto* value = GameObject::Find("SettingsPanel/CaptionSize/Value")->GetComponent<engine::ui::Text>();
  EXPECT_EQ(value->text(), "1.5x");
}

TEST_F(SettingsPanelTest, ButtonsToggleAndCycleTheirSettingsAndSaveThem) {
  Load("0_Menu");
  Click("Canvas/SettingsButton");
  struct Case {
    const char* button;
    std::vector<std::string> labels;  // after each click, from the defaults on
    std::function<bool(const GameSettings&)> afterAll;
  };
  // The cases run in order on one open panel, and no setting is put back between them. FullScreen
  // is clicked twice and ends at its default, while FrameCap starts at 60 and goes once round its
  // four choices and one further, to 120. The language is already English when the last three rows
  // are clicked, and their label texts are still expected in Chinese.
  const Case cases[] = {
      {"FullScreen", {"开", "关"}, [](const GameSettings& s) { return !s.fullScreen; }},
      {"Vsync", {"关"}, [](const GameSettings& s) { return !s.vsync; }},
      {"FrameCap", {"120", "不限", "30", "60", "120"}, [](const GameSettings& s) { return s.frameCap == 120; }},
      {"Language", {"English"}, [](const GameSettings& s) { return s.language == "en"; }},
      {"ReduceMotion", {"开"}, [](const GameSettings& s) { return s.reduceMotion; }},
      {"Captions", {"开"}, [](const GameSettings& s) { return s.captions; }},
      {"SoftenScares", {"开"}, [](const GameSettings& s) { return s.softenScares; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const std::string path = std::string("SettingsPanel/") + c.button;
    for (const std::string& label : c.labels) {
      Click(path);
      EXPECT_EQ(Label(path), label);
    }
    EXPECT_TRUE(c.afterAll(SettingsStore::Current()));
    EXPECT_TRUE(c.afterAll(Saved())) << "saved at once";
  }
  EXPECT_TRUE(PanelShown());

  // Six of the seven settings differ from their defaults by now, so the reset has something to
  // undo in the store, in the saved settings and on the labels.
  Click("SettingsPanel/Reset");
  EXPECT_EQ(SettingsStore::Current(), GameSettings{});
  EXPECT_EQ(Saved(), GameSettings{});
  for (const char* off : {"FullScreen", "ReduceMotion", "Captions", "SoftenScares"})
    EXPECT_EQ(Label(std::string("SettingsPanel/") + off), "关") << off;
  EXPECT_EQ(Label("SettingsPanel/Vsync"), "开");
  EXPECT_EQ(Label("SettingsPanel/FrameCap"), "60");
  EXPECT_EQ(Label("SettingsPanel/Language"), "中文");
}

TEST_F(SettingsPanelTest, FullScreenTogglesFromWhatTheWindowIsAfterAltEnter) {
  Load("0_Menu");
  engine::Screen::fullScreen = true;  // Alt+Enter, with the setting still windowed
  Click("Canvas/SettingsButton");
  EXPECT_EQ(Label("SettingsPanel/FullScreen"), "开");
  // The window is full screen while the setting says windowed. Toggling the setting would leave
  // the window as it is; toggling from the window's real state turns it off.
  Click("SettingsPanel/FullScreen");
  EXPECT_EQ(Label("SettingsPanel/FullScreen"), "关");
  EXPECT_FALSE(engine::Screen::fullScreen);
  EXPECT_FALSE(Saved().fullScreen);
  Click("SettingsPanel/FullScreen");
  EXPECT_TRUE(engine::Screen::fullScreen);
  EXPECT_TRUE(Saved().fullScreen);

  // The setting still says full screen from the click before, so now the window and the setting
  // disagree the other way round.
  engine::Screen::fullScreen = false;  // Alt+Enter again
  Click("SettingsPanel/Reset");
  EXPECT_FALSE(engine::Screen::fullScreen);
  // The settings are already at their defaults here. Reset changes no value and must still bring
  // the window back, so it cannot rely on a difference in the settings.
  engine::Screen::fullScreen = true;
  Click("SettingsPanel/Reset");
  EXPECT_FALSE(engine::Screen::fullScreen) << "the defaults are windowed";
}

TEST_F(SettingsPanelTest, AKeyRowWaitsForTheNextKeyAndEscapeCancelsThenLeavesTheList) {
  Load("0_Menu");
  Click("Canvas/SettingsButton");
  Click("SettingsPanel/Keys");
  ASSERT_TRUE(Shown("SettingsPanel/KeyList"));
  // The row is found by the action's name in KeyBindings, and its label is compared with KeyLabel,
  // so the test does not depend on which key is the default.
  const std::string row = "SettingsPanel/KeyList/" + std::string(game::KeyBindings::Name(game::GameAction::LookDown));
  const std::string before = Label(row);
  EXPECT_EQ(before, game::KeyBindings::KeyLabel(game::GameAction::LookDown));

  Click(row);
  EXPECT_EQ(Label(row), "按任意键…");
  Tap(KeyCode::Escape);
  engine.Frame();
  EXPECT_EQ(Label(row), before) << "cancelled";
  EXPECT_TRUE(Shown("SettingsPanel/KeyList")) << "the Escape only cancelled the wait";

  Click(row);
  Tap(KeyCode::K);
  engine.Frame();
  // KeyLabel is asked again after the press, so this compares the row with the new binding;
  // `before` holds the old one.
  EXPECT_EQ(Label(row), game::KeyBindings::KeyLabel(game::GameAction::LookDown)) << "the press ended the wait";
  EXPECT_EQ(game::KeyBindings::Key(game::GameAction::LookDown), KeyCode::K) << "and bound the key";
  EXPECT_TRUE(Shown("SettingsPanel/KeyList"));
  EXPECT_FALSE(Shown("SettingsPanel/KeyList/Refused"));

  // A key the action cannot take (the pointer's E onto W would put the W letter on the phone's
  // E) is refused, said so, and changes nothing.
  const std::string pointer = "SettingsPanel/KeyList/" + std::string(game::KeyBindings::Name(game::GameAction::ShowPointer));
  Click(pointer);
  Tap(KeyCode::W);
  engine.Frame();
  EXPECT_TRUE(Shown("SettingsPanel/KeyList/Refused"));
  EXPECT_EQ(game::KeyBindings::Key(game::GameAction::ShowPointer), KeyCode::E);
  EXPECT_EQ(game::KeyBindings::Key(game::GameAction::SearchW), KeyCode::W);
  // This click clears the refusal and also starts a new wait. The Escape after it only ends that
  // wait, which is why another one is needed to leave the list.
  Click(pointer);
  EXPECT_FALSE(Shown("SettingsPanel/KeyList/Refused")) << "the next try starts afresh";
  Tap(KeyCode::Escape);
  engine.Frame();

  Tap(KeyCode::Escape);
  engine.Frame();
  EXPECT_FALSE(Shown("SettingsPanel/KeyList"));
  EXPECT_TRUE(PanelShown()) << "the first Escape leaves the key list, the next one the panel";
  Tap(KeyCode::Escape);
  engine.Frame();
  EXPECT_FALSE(PanelShown());
}

TEST_F(SettingsPanelTest, AConfigFolderThatCannotBeWrittenKeepsThePanelAndTheGameWorking) {
  Load("Level_1");
  PauseTheExam();
  Click("Canvas/Pause/Btn_Settings");
  // Done with the panel already open. Only the config path changes and nothing is reloaded, so the
  // settings in memory stay and the notice appears only after a save has failed.
  folder.MakeUnwritable();
  EXPECT_FALSE(Shown("SettingsPanel/Panel/Unsaved"));
  {
    LogCapture log;
    Click("SettingsPanel/ReduceMotion");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    Drag("SettingsPanel/EffectsVolume", 0.9f, 0.5f);
    // The count is cumulative: one error from the button and one from the whole drag, although the
    // drag moved the value over several frames.
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << "a drag tries to save once, when it is let go";
  }
  EXPECT_TRUE(SettingsStore::Current().reduceMotion) << "the run keeps the settings";
  EXPECT_NEAR(audio().effects().volume(), 0.5f, 0.02f);
  EXPECT_EQ(engine::RenderSettings::motionScale, game::SettingsApplier::kReducedMotion);
  EXPECT_TRUE(Shown("SettingsPanel/Panel/Unsaved")) << "the panel says the settings will not be kept";

  Tap(KeyCode::Escape);
  engine.Frame();
  EXPECT_FALSE(PanelShown());
  Tap(KeyCode::Escape);
  engine.Frame();
  EXPECT_FALSE(PlayerMode::isPause);
  const float left = TimeLeft();
  engine.RunFrames(60);
  // The exam is watched for a second stretch of frames because a failed save must not keep the
  // clock stopped after the panel and the pause are closed.
  EXPECT_LT(TimeLeft(), left) << "the exam goes on";
}

TEST_F(SettingsPanelTest, TheVolumesReachTheMixerGroupsAndTheSoundsPlayingThroughThem) {
  Load("0_Menu");
  engine.RunFrames(30);  // "BGM" starts a quarter of a second in
  ASSERT_TRUE(IsPlaying("BGM"));
  GameSettings s;
  s.musicVolume = 0.3f;
  s.effectsVolume = 0.6f;
  ASSERT_TRUE(testsupport::IsOk(SettingsStore::Apply(s)));
  engine.Frame();
  EXPECT_EQ(audio().music().volume(), 0.3f);
  EXPECT_EQ(audio().effects().volume(), 0.6f);
  // The master group stays at 1, so the volume at the device is just the source's own times the
  // group's: a source at 0.5 would play at 0.15.
  EXPECT_EQ(audio().master().volume(), 1.0f);
  // What the device was given for the menu music: its own volume through the music group.
  for (engine::AudioSource* source : audio().sources()) {
    if (!source->isPlaying() || source->clip != "BGM") continue;
    const auto* voice = audioDevice->Voice(source->voice());
    ASSERT_NE(voice, nullptr);
    EXPECT_NEAR(voice->volume, source->volume * 0.3f, 1e-5f);
  }
}

TEST_F(SettingsPanelTest, TheMouseSensitivityHoldsInARunningExamAtOnce) {
  Load("Level_1");
  auto& player = *GameObject::Find("Main Camera")->GetComponent<PlayerMode>();
  EXPECT_EQ(FieldOf(player, "sensitive"), 100.0f);
  PauseTheExam();
  Click("Canvas/Pause/Btn_Settings");
  // The exam is still paused behind the panel at this point, and its PlayerMode has to take the
  // new value all the same.
  SliderAt("SettingsPanel/Sensitivity").SetValue(250);
  engine.RunFrames(2);  // the panel's frame, and the exam's next
  EXPECT_EQ(FieldOf(player, "sensitive"), 250.0f);
}

// A plain TEST without the game fixture, so it makes its own settings folder; the saves below
// would otherwise go to the shared config path.
TEST(FrameCap, ThePacerFollowsTheCapNeverFasterThanTheDisplay) {
  SettingsFolder folder{"panel"};
  struct Case {
    int cap;
    int refresh;
    std::optional<int> rate;
  };
  // The rate is the smaller of cap and refresh: 120 on a 60 Hz display gives 60, on 144 Hz it
  // stays 120. A refresh of 0 sets no limit, so the cap holds alone, and a cap of 0 gives no rate
  // at all.
  const Case cases[] = {{30, 60, 30}, {60, 60, 60}, {120, 60, 60}, {120, 144, 120}, {60, 0, 60}, {0, 60, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cap " << c.cap << " on " << c.refresh << " Hz");
    EXPECT_EQ(game::PacedFrameRate(c.cap, c.refresh), c.rate);
  }

  game::FrameCapFollower follower(60);
  // Asks the follower anew on each call, as the settings may have changed since. A null pacer,
  // which means no cap, becomes an empty optional.
  auto period = [&] {
    engine::FramePacer* pacer = follower.Follow();
    return pacer ? std::optional<double>(std::chrono::duration<double>(pacer->period()).count()) : std::nullopt;
  };
  ASSERT_TRUE(period());
  EXPECT_NEAR(*period(), 1.0 / 60, 1e-9) << "the default cap";
  GameSettings s;
  for (const Case& c : cases) {
    // The follower was made for a 60 Hz display, so only the table's rows for that refresh apply
    // to it.
    if (c.refresh != 60) continue;
    SCOPED_TRACE(c.cap);
    s.frameCap = c.cap;
    (void)SettingsStore::Apply(s);
    if (c.rate) {
      ASSERT_TRUE(period());
      EXPECT_NEAR(*period(), 1.0 / *c.rate, 1e-9);
    } else {
      EXPECT_FALSE(period()) << "no cap, no pacer";
    }
  }
  // A change of another setting keeps the pacer and the deadlines it counts.
  s.frameCap = 30;
  (void)SettingsStore::Apply(s);
  // The last case of the loop had no cap, so this call brings the pacer for 30 into being.
  // Comparing pointers afterwards shows that it was kept, not replaced by an equal one.
  engine::FramePacer* before = follower.Follow();
  s.musicVolume = 0.5f;
  (void)SettingsStore::Apply(s);
  EXPECT_EQ(follower.Follow(), before);
}

class ReducedMotionTest : public GameTest {
 protected:
  ReducedMotionTest() { game::SettingsApplier::Install(); }
  void Reduce(bool reduce) {
    // Starts from the current settings so that only this one changes. The frame at the end lets
    // the change reach what is drawn before a test reads it.
    GameSettings s = SettingsStore::Current();
    s.reduceMotion = reduce;
    (void)SettingsStore::Apply(s);
    engine.Frame();
  }
  SettingsFolder folder{"panel"};
};

TEST_F(ReducedMotionTest, TheShakeAndTheFringesAreDrawnSmallerWhileTheFieldsKeepTheirValues) {
  engine.RegisterScene("Room", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("Room"));
  GameObject* o = GameObject::Create("Main Camera");
  auto& camera = o->AddComponent<engine::Camera>();
  auto& shaker = o->AddComponent<game::ShakeCamera>();
  auto& volume = o->AddComponent<engine::Volume>();
  volume.vignetteIntensity = 0.6f;
  volume.chromaticAberrationIntensity = 0.8f;
  engine.Frame();
  auto& world = engine.GetSystem<engine::RenderWorld>();
  constexpr int kWide = 100000;  // pixels enough to see a hundredth of the screen in

  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "reduced" : "full");
    Reduce(reduce);
    const float drawn = reduce ? game::SettingsApplier::kReducedMotion : 1.0f;
    EXPECT_FLOAT_EQ(world.CurrentPost().chromaticAberration, 0.8f * drawn);
    EXPECT_FLOAT_EQ(world.CurrentPost().vignette, 0.6f) << "the vignette's warning is drawn whole";
    // The component's own field must stay at 0.8. If the reduction were written back into it, it
    // would be applied again on the next frame.
    EXPECT_EQ(volume.chromaticAberrationIntensity, 0.8f);

    shaker.shake();
    int seen = 0;
    for (int f = 0; f < 60; ++f) {
      engine.Frame();
      const engine::ViewportRect& rect = camera.rect;
      // Frames without an offset prove nothing about the scaling and are skipped. `seen` counts
      // the others, and the check after the loop makes sure there were enough of them.
      if (rect.x == 0 && rect.y == 0) continue;
      ++seen;
      EXPECT_EQ(camera.shakeOffset, engine::Vector2(rect.x, rect.y)) << "the field holds the whole offset";
      const engine::PixelRect pixels = camera.PixelRectFor(kWide, kWide);
      // An offset of 0.01 is 1000 pixels on this screen when drawn in full and 1000 times
      // kReducedMotion when reduced. The tolerance of one pixel allows for rounding.
      EXPECT_NEAR(pixels.x, rect.x * drawn * kWide, 1.0);
      EXPECT_NEAR(pixels.y, rect.y * drawn * kWide, 1.0);
      EXPECT_NEAR(pixels.width, kWide, 1);
    }
    EXPECT_GT(seen, 10);
    EXPECT_EQ(FieldOf(shaker, "shakeLevel"), 3.0f);
    EXPECT_EQ(FieldOf(shaker, "shakeDelta"), 0.005f);
    // Lets the shake run out, so that the reduced round starts from a camera at rest.
    engine.RunFrames(90);  // to the end of the shake
    EXPECT_EQ(camera.shakeOffset, engine::Vector2(0, 0));
    EXPECT_EQ(camera.PixelRectFor(kWide, kWide).x, 0);
  }
}

class ReducedFlickerTest : public ThreatTest {
 protected:
  SettingsFolder folder{"panel"};
};

TEST_F(ReducedFlickerTest, TheGlitchFlickerIsDrawnSofterWhileItsFieldsKeepTheirValues) {
  const engine::Color authored{0.1f, 0.1f, 0.1f, 1};
  // What one run shows of the flicker: the number of steps in which the body was not drawn, and
  // the furthest its emissive colour got from the authored one.
  struct Run {
    int dropped = 0;
    float largestFlash = 0;
  };
  Run runs[2];
  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "reduced" : "full");
    GameSettings s;
    s.reduceMotion = reduce;
    (void)SettingsStore::Apply(s);
    ThreatOptions o;
    o.tweak = [&](Threat& t) {
      // Equal bounds leave no range to draw from, so the trigger value is the same in both runs.
      t.control->minTriggerSc = t.control->maxTriggerSc = 100;
      // Every anomaly gets a body and a flicker, because which of them will appear is not known
      // until the spawn.
      for (GameObject* a : t.anomalies) {
        GameObject* body = GameObject::Create("Body", &a->transform());
        body->AddComponent<engine::MeshRenderer>().emissive = authored;
        a->AddComponent<game::GlitchFlicker>();
      }
    };
    Load(o);
    game::SettingsApplier::Install();
    // The same seed in both runs makes them draw the same random numbers. Only then can the two
    // largest flashes be compared as an exact ratio.
    engine::Random::InitState(777);
    threat.anomaly->AnomalySpawn();
    const int i = Shown();
    ASSERT_GE(i, 0);
    GameObject& anomaly = *threat.anomalies.at(static_cast<size_t>(i));
    engine::MeshRenderer& body = *anomaly.FindChild<engine::MeshRenderer>("Body");
    LookAt(i);
    // The counting below must not start before the glitch does, or the runs would include steps
    // without any flicker.
    ASSERT_GE(StepUntil([&] { return threat.triggers.at(static_cast<size_t>(i))->glitching(); }, 70), 1);
    Run& run = runs[reduce ? 1 : 0];
    for (int f = 0; f < 40; ++f) {
      Step();
      run.dropped += body.enabled() ? 0 : 1;
      const engine::Color& e = body.emissive;
      // The distance in red, green and blue, with alpha left out: from 0.1, 0.1, 0.1 to 0.4, 0.1,
      // 0.1 it is 0.3.
      run.largestFlash = std::max(run.largestFlash, glm::length(glm::vec3(e.r - authored.r, e.g - authored.g, e.b - authored.b)));
    }
    auto& flicker = *anomaly.GetComponent<game::GlitchFlicker>();
    EXPECT_EQ(flicker.strength, 1.0f);
    EXPECT_EQ(flicker.flash, 0.8f);
    EXPECT_EQ(flicker.dropOut, 0.3f);
  }
  // The full run must drop out and flash at all. Without these two checks the comparison of the
  // flashes would also hold for a flicker that did nothing, 0 against 0.
  EXPECT_GT(runs[0].dropped, 0);
  EXPECT_LT(runs[1].dropped, runs[0].dropped);
  EXPECT_GT(runs[0].largestFlash, 0.0f);
  EXPECT_NEAR(runs[1].largestFlash, runs[0].largestFlash * game::SettingsApplier::kReducedMotion, 1e-4f);
}

}  // namespace
}  // namespace gametest
