// The drawn advertisement as a player meets it over a frozen exam (time scale 0, pointer locked):
// its countdown on unscaled time, when skipping and closing work, what each press reports, the
// modal panel that keeps presses from the game's interface, the input overlay, and a second
// advertisement or a report that ends or replaces the one on screen; and the local advertising
// service drawing through it. Buttons are pressed with the console's `click`, as scripts do.
#include "GameFixture.h"

#include "engine/console/Console.h"
#include "engine/runtime/ConsoleCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/advertising/AdPanel.h"
#include "game/hostlink/HostOverlay.h"
#include "host/AdService.h"
#include "host/HostViews.h"
#include "host/local/LocalHost.h"

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Input;
using game::AdPanel;
using host::AdKind;
using Reports = std::vector<std::string>;

constexpr const char* kPicture = "HostOverlay/AdPanel/Picture";
constexpr const char* kSkip = "HostOverlay/AdPanel/Skip";
constexpr const char* kClose = "HostOverlay/AdPanel/Close";

// An advertisement of the service: writes down what the view reports; `then` runs after each.
class FakeShow : public host::AdShow {
 public:
  explicit FakeShow(AdKind kind) : kind_(kind) {}
  AdKind kind() const override { return kind_; }
  int64_t placement() const override { return 7; }
  void Clicked() override { Note("Clicked"); }
  void Watched() override { Note("Watched"); }
  void Skipped() override { Note("Skipped"); }
  void Closed() override { Note("Closed"); }

  Reports reports;
  std::function<void(const std::string&)> then;

 private:
  void Note(const std::string& report) {
    reports.push_back(report);
    if (then) then(report);
  }
  AdKind kind_;
};

class AdPanelTest : public GameTest {
 protected:
  AdPanelTest() {
    engine::RegisterConsoleCommands();
    game::RegisterHostViewTypes();
    // The exam's own interface: a button in the screen's top-left corner, where only the
    // advertisement's backdrop lies over it.
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    game::hostui::Place corner{{0, 1}, {0, 1}, {0, 1}, {200, 100}, {0, 0}};
    game::hostui::AddButton(canvas->transform(), "Corner", "corner", corner).onClick.AddListener([this] { ++cornerClicks; });
    panel = game::CreateHostOverlay(game::HostViewsSetter{})->FindChild<AdPanel>("AdPanel");
    // An exam frozen for the advertisement, its pointer locked as while answering.
    engine::Time::SetTimeScale(0);
    Input::SetLockState(engine::CursorLockMode::Locked);
    Input::SetCursorVisible(false);
  }

  // Presents and runs the frame that first draws it, which the countdown does not count.
  std::shared_ptr<FakeShow> Present(AdKind kind) {
    auto show = std::make_shared<FakeShow>(kind);
    panel->Present(show);
    engine.Frame();
    return show;
  }
  void Seconds(double seconds) { engine.RunFrames(static_cast<int>(std::lround(seconds * 60))); }
  // `click PATH` and the two frames the press and the release take.
  engine::ConsoleResult Click(const std::string& path) {
    engine::ConsoleResult r = console.Execute("click " + path);
    engine.RunFrames(2);
    return r;
  }
  bool Shown(const std::string& path) { return GameObject::Find(path) && GameObject::Find(path)->activeInHierarchy(); }

  engine::Console console;
  AdPanel* panel = nullptr;
  int cornerClicks = 0;
};

TEST_F(AdPanelTest, TheCountdownRunsOnUnscaledTimeWhileTheExamIsFrozen) {
  struct Case {
    const char* name;
    AdKind kind;
    double seconds;
    bool skipShown, skippable, closeShown;
    Reports reports;
  };
  const AdKind rewarded = AdKind::RewardedVideo, interstitial = AdKind::Interstitial;
  for (const Case& c : {
           Case{"rewarded, just before the skip time", rewarded, 179.0 / 60, true, false, false, {}},
           Case{"rewarded, at the skip time", rewarded, 3.0, true, true, false, {}},
           Case{"rewarded, just before the end", rewarded, 299.0 / 60, true, true, false, {}},
           Case{"rewarded, at the end", rewarded, 5.0, false, false, true, {"Watched"}},
           Case{"rewarded, long after the end", rewarded, 9.0, false, false, true, {"Watched"}},
           Case{"interstitial, at 3 s", interstitial, 3.0, false, false, false, {}},
           Case{"interstitial, at the end", interstitial, 5.0, false, false, true, {"Watched"}},
       }) {
    SCOPED_TRACE(c.name);
    const float gameTime = engine::Time::time;
    std::shared_ptr<FakeShow> show = Present(c.kind);
    Seconds(c.seconds);
    EXPECT_EQ(engine::Time::time, gameTime) << "the exam stays frozen";
    EXPECT_NEAR(panel->elapsed(), c.seconds, 1e-3);
    EXPECT_EQ(Shown(kSkip), c.skipShown);
    EXPECT_EQ(panel->skippable(), c.skippable);
    EXPECT_EQ(Shown(kClose), c.closeShown);
    EXPECT_EQ(show->reports, c.reports);
    EXPECT_TRUE(panel->shown());
    panel->Dismiss();
  }
}

// Each press as the player makes it (or a script's `call` of the button, which runs the
// listeners whatever the button's state): only the presses that are open to the player report.
TEST_F(AdPanelTest, PressesReportOnlyWhenTheyAreOpenToThePlayer) {
  struct Case {
    const char* name;
    AdKind kind;
    double at;
    std::string line;  // without the two frames of a click
    Reports reports;
    bool shownAfter;
  };
  const AdKind rewarded = AdKind::RewardedVideo, interstitial = AdKind::Interstitial;
  const std::string click = "click ", call = "call ";
  for (const Case& c : {
           Case{"skip before its time", rewarded, 2.5, click + kSkip, {}, true},
           Case{"skip called before its time", rewarded, 2.5, call + kSkip + ":Button.Click", {}, true},
           Case{"skip from its time on", rewarded, 3.0, click + kSkip, {"Skipped"}, false},
           Case{"close called before the end", rewarded, 1.0, call + kClose + ":Button.Click", {}, true},
           Case{"close of a rewarded video", rewarded, 5.0, click + kClose, {"Watched", "Closed"}, false},
           Case{"close of an interstitial", interstitial, 5.0, click + kClose, {"Watched", "Closed"}, false},
           Case{"skip called on an interstitial", interstitial, 4.0, call + kSkip + ":Button.Click", {}, true},
           Case{"the picture", rewarded, 1.0, click + kPicture, {"Clicked"}, true},
           Case{"the picture after the end", interstitial, 6.0, click + kPicture, {"Watched", "Clicked"}, true},
       }) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<FakeShow> show = Present(c.kind);
    Seconds(c.at);
    engine::ConsoleResult r = console.Execute(c.line);
    EXPECT_TRUE(r.ok()) << r.error;
    engine.RunFrames(2);
    EXPECT_EQ(show->reports, c.reports);
    EXPECT_EQ(panel->shown(), c.shownAfter);
    EXPECT_EQ(Shown("HostOverlay/AdPanel"), c.shownAfter);
    EXPECT_EQ(Input::overlay(), c.shownAfter);
    // A hidden button cannot be pressed: nothing more is reported.
    if (!c.shownAfter) {
      EXPECT_FALSE(Click(c.line.substr(click.size())).ok());
      EXPECT_EQ(show->reports, c.reports);
    }
    panel->Dismiss();
  }
}

TEST_F(AdPanelTest, ThePanelTakesEveryPressThatIsNotOnItsOwnButtons) {
  std::shared_ptr<FakeShow> show = Present(AdKind::RewardedVideo);
  engine::ConsoleResult r = Click("Canvas/Corner");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_FALSE(r.output.empty());
  EXPECT_NE(r.output.front().find("the open panel 'HostOverlay/AdPanel' takes the press"), std::string::npos) << r.output.front();
  EXPECT_EQ(cornerClicks, 0);
  EXPECT_EQ(show->reports, Reports{}) << "a press beside the advertisement is no click on it";

  panel->Dismiss();
  EXPECT_FALSE(Click("Canvas/Corner").ok()) << "the exam's locked pointer is back";
  Input::SetLockState(engine::CursorLockMode::None);
  ASSERT_TRUE(Click("Canvas/Corner").ok());
  EXPECT_EQ(cornerClicks, 1) << "once it is gone, the exam's interface works again";
}

// While it shows the pointer is free (the exam had locked it) and the device's keys are kept from
// the exam; whichever way it goes, the exam gets both back.
TEST_F(AdPanelTest, ItHoldsTheInputOverlayUntilItGoesHoweverItGoes) {
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  for (const Case& c : {
           Case{"skipped", [this] { (void)Click(kSkip); }},
           Case{"closed",
                [this] {
                  Seconds(2.0);
                  (void)Click(kClose);
                }},
           Case{"dismissed", [this] { panel->Dismiss(); }},
           Case{"its object deactivated", [this] { panel->gameObject().SetActive(false); }},
           Case{"destroyed", [] { GameObject::Destroy(GameObject::Find("HostOverlay")); }},
       }) {
    SCOPED_TRACE(c.name);
    if (!GameObject::Find("HostOverlay")) panel = game::CreateHostOverlay(game::HostViewsSetter{})->FindChild<AdPanel>("AdPanel");
    std::shared_ptr<FakeShow> show = Present(AdKind::RewardedVideo);
    EXPECT_TRUE(Input::overlay());
    EXPECT_EQ(Input::lockState(), engine::CursorLockMode::None);
    EXPECT_TRUE(Input::cursorVisible());
    Input::QueueDeviceKey(KeyCode::E, true);
    engine.Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::E)) << "the exam does not hear the keyboard";
    Input::QueueDeviceKey(KeyCode::E, false);
    Seconds(3.0);

    c.end();
    engine.Frame();
    EXPECT_FALSE(Input::overlay());
    EXPECT_EQ(Input::lockState(), engine::CursorLockMode::Locked) << "the exam's lock holds again";
    EXPECT_FALSE(Input::cursorVisible());
    Input::QueueDeviceKey(KeyCode::E, true);
    engine.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
    Input::QueueDeviceKey(KeyCode::E, false);
    engine.Frame();
  }
}

TEST_F(AdPanelTest, DismissAndASecondAdvertisementEndTheFirstWithoutAReport) {
  std::shared_ptr<FakeShow> first = Present(AdKind::RewardedVideo);
  panel->Dismiss();
  panel->Dismiss();  // nothing shows: nothing happens
  engine.Frame();
  EXPECT_EQ(first->reports, Reports{});
  EXPECT_FALSE(Shown("HostOverlay/AdPanel"));
  EXPECT_FALSE(Input::overlay());

  first = Present(AdKind::RewardedVideo);
  Seconds(4.0);
  std::shared_ptr<FakeShow> second = Present(AdKind::RewardedVideo);
  EXPECT_FALSE(panel->skippable()) << "the second one's countdown starts from the beginning";
  Seconds(3.0);
  ASSERT_TRUE(Click(kSkip).ok());
  EXPECT_EQ(first->reports, Reports{});
  EXPECT_EQ(second->reports, Reports{"Skipped"});
  EXPECT_FALSE(Input::overlay());

  // No advertisement at all is refused, and what shows stays.
  std::shared_ptr<FakeShow> third = Present(AdKind::Interstitial);
  engine::LogCapture log;
  panel->Present(nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Present without an advertisement"));
  EXPECT_TRUE(panel->shown());
  Seconds(5.0);
  EXPECT_EQ(third->reports, Reports{"Watched"});
}

// The service may answer a report at once, before it returns: by ending the show or by
// presenting the next advertisement. The panel must show what the service asked for last.
TEST_F(AdPanelTest, AServiceThatAnswersAReportAtOnceIsObeyed) {
  std::shared_ptr<FakeShow> next = std::make_shared<FakeShow>(AdKind::Interstitial);
  std::shared_ptr<FakeShow> first = Present(AdKind::RewardedVideo);
  first->then = [&](const std::string& report) {
    if (report == "Skipped") panel->Present(next);
  };
  Seconds(3.0);
  ASSERT_TRUE(Click(kSkip).ok());
  EXPECT_EQ(first->reports, Reports{"Skipped"});
  EXPECT_TRUE(panel->shown());
  EXPECT_TRUE(Shown("HostOverlay/AdPanel/Picture"));
  EXPECT_TRUE(Input::overlay());

  // Watched answered by the service ending the show itself.
  next->then = [&](const std::string& report) {
    if (report == "Watched") panel->Dismiss();
  };
  Seconds(5.0);
  EXPECT_EQ(next->reports, Reports{"Watched"});
  EXPECT_FALSE(panel->shown());
  EXPECT_FALSE(Shown("HostOverlay/AdPanel"));
  EXPECT_FALSE(Input::overlay());
}

// The local advertising service with the overlay as its view, installed in the engine as the game
// does: what the player does with the drawn advertisement reaches the game's listener.
class LocalAdvertisingTest : public GameTest {
 protected:
  // Events come on the service's thread; in lockstep they are in by the end of the frame.
  struct Listener : host::VideoAdListener, host::InterstitialAdListener {
    void OnShown() override { Add("shown"); }
    void OnShowFailed(int, const std::string&) override { Add("show failed"); }
    void OnClicked() override { Add("clicked"); }
    void OnClosed() override { Add("closed"); }
    void OnCompleted() override { Add("completed"); }
    void OnSkipClicked() override { Add("skip clicked"); }
    void OnReward() override { Add("reward"); }
    void Add(const std::string& event) {
      std::lock_guard lock(mutex);
      events.push_back(event);
    }
    Reports Events() {
      std::lock_guard lock(mutex);
      return events;
    }
    std::mutex mutex;
    Reports events;
  };

  LocalAdvertisingTest() {
    engine::RegisterConsoleCommands();
    auto owned = std::make_unique<host::LocalHost>(host::LocalHostOptions{});
    services = owned.get();
    engine.InstallSystem<host::LocalHost>(std::move(owned));
    game::CreateHostOverlay(services);
    engine::Time::SetTimeScale(0);
  }
  void Click(const std::string& path) {
    engine::ConsoleResult r = console.Execute("click " + path);
    ASSERT_TRUE(r.ok()) << r.error;
    engine.RunFrames(2);
  }

  engine::Console console;
  host::LocalHost* services = nullptr;  // the engine's
};

TEST_F(LocalAdvertisingTest, ThePlayersPressesBecomeTheListenersEvents) {
  struct Case {
    const char* name;
    AdKind kind;
    std::vector<std::string> presses;  // a number of seconds to wait, or a button to click
    Reports events;
  };
  for (const Case& c : {
           Case{"skipped", AdKind::RewardedVideo, {"3", kSkip}, {"shown", "skip clicked", "closed"}},
           Case{"watched", AdKind::RewardedVideo, {"5", kClose}, {"shown", "completed", "reward", "closed"}},
           Case{"clicked, then skipped",
                AdKind::RewardedVideo,
                {kPicture, "3", kSkip},
                {"shown", "clicked", "skip clicked", "closed"}},
           Case{"an interstitial", AdKind::Interstitial, {"5", kClose}, {"shown", "closed"}},
       }) {
    SCOPED_TRACE(c.name);
    auto listener = std::make_shared<Listener>();
    if (c.kind == AdKind::RewardedVideo)
      services->ads().ShowRewardedVideo(3, listener);
    else
      services->ads().ShowInterstitial(3, listener);
    engine.RunFrames(3);
    EXPECT_TRUE(services->adShowing());
    EXPECT_TRUE(Input::overlay());
    for (const std::string& press : c.presses) {
      if (press[0] >= '0' && press[0] <= '9')
        engine.RunFrames(std::stoi(press) * 60);
      else
        Click(press);
    }
    engine.RunFrames(3);
    EXPECT_EQ(listener->Events(), c.events);
    EXPECT_FALSE(services->adShowing());
    EXPECT_FALSE(Input::overlay());
  }
}

}  // namespace
}  // namespace gametest
