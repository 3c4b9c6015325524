// The game's side of the advertisements, against a stand-in service whose events the test sends
// from a thread of its own: the answer advertisement's freeze and its end, the revive asked for
// once and granted only to a lost exam, the level reward, and rewards that arrive after their
// scene is gone. The shipped scenes are loaded as the player meets them.
#include "GameFixture.h"

#include "engine/app/Application.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/ScenePath.h"
#include "game/KeySearching.h"
#include "game/MainThreadDispatcher.h"
#include "game/PlayerMode.h"
#include "game/advertising/VantoAdScript.h"
#include "host/AdService.h"
#include "host/HostActivity.h"
#include "host/HostServices.h"

#include <cmath>
#include <thread>

namespace gametest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using game::KeySearching;
using game::PlayerMode;
using game::VantoAdScript;

class FakeContext : public host::AppContext {
 public:
  std::string packageName() const override { return "test"; }
};

class FakeActivity : public host::HostActivity {
 public:
  host::AppContext& applicationContext() override { return context; }
  void RunOnUiThread(std::function<void()> work) override { work(); }
  bool IsPermissionGranted(std::string_view) const override { return true; }
  void RequestPermissions(const std::vector<std::string>&) override {}
  FakeContext context;
};

// Keeps every request's listener; the test makes the service answer, from another thread.
class FakeAdService : public host::AdService {
 public:
  void Initialise(host::AppContext&, const std::string&, std::shared_ptr<host::AdInitListener> listener) override {
    inits.push_back(std::move(listener));
  }
  void ShowRewardedVideo(int64_t placement, std::shared_ptr<host::VideoAdListener> listener) override {
    placements.push_back(placement);
    videos.push_back(listener);
    if (answerAtOnce) answerAtOnce(*listener);
  }
  void ShowInterstitial(int64_t placement, std::shared_ptr<host::InterstitialAdListener>) override {
    placements.push_back(placement);
  }
  // Runs the events on a thread of the service's own, as the real one does.
  static void FromServiceThread(const std::function<void()>& events) { std::thread(events).join(); }

  std::vector<std::shared_ptr<host::AdInitListener>> inits;
  std::vector<std::shared_ptr<host::VideoAdListener>> videos;
  std::vector<int64_t> placements;
  std::function<void(host::VideoAdListener&)> answerAtOnce;
};

void Watched(host::VideoAdListener& l) {
  l.OnShown();
  l.OnCompleted();
  l.OnReward();
  l.OnClosed();
}
void Skipped(host::VideoAdListener& l) {
  l.OnShown();
  l.OnSkipClicked();
  l.OnClosed();
}
void Failed(host::VideoAdListener& l) { l.OnShowFailed(-1, "no fill\x1b[2J"); }
void ClosedEarly(host::VideoAdListener& l) {
  l.OnShown();
  l.OnClosed();
}

class AdvertisingTest : public GameTest {
 protected:
  AdvertisingTest() {
    engine::SceneLoader::Install(engine);
    game::MainThreadDispatcher::Clear();
    host::HostServices::Install(&ads, nullptr, &activity);
    engine::Application::SetPlatformOverride("Android");
  }
  ~AdvertisingTest() override {
    host::HostServices::Install(nullptr, nullptr, nullptr);
    engine::Application::SetPlatformOverride("");
    game::MainThreadDispatcher::Clear();
  }
  void Load(const std::string& name, int frames = 30) {
    // The first day's intro was seen: the presses go to the exam, not to skipping it.
    SetStatic("YearTip", "isInit", true);
    ASSERT_TRUE(engine.LoadSceneNow(name)) << engine.lastLoadError();
    engine.RunFrames(frames);
  }
  VantoAdScript& script(const char* object = "Ads") { return *GameObject::Find(object)->GetComponent<VantoAdScript>(); }
  // From the sheet to free look, then down to the phone.
  void LookAtThePhone() {
    TapMouse(1);
    engine.RunFrames(30);
    Tap(KeyCode::Space);
    engine.RunFrames(30);
    ASSERT_TRUE(PlayerMode::isFacingDown);
  }
  void Answer(size_t request, void (*events)(host::VideoAdListener&)) {
    ASSERT_LT(request, ads.videos.size());
    auto listener = ads.videos[request];
    FakeAdService::FromServiceThread([&] { events(*listener); });
  }

  FakeAdService ads;
  FakeActivity activity;
};

TEST_F(AdvertisingTest, TheAnswerAdvertisementFreezesTimeAndOnlyItsRewardFinishesTheSearch) {
  struct Case {
    const char* name;
    void (*events)(host::VideoAdListener&);
    bool answered;
  };
  const Case cases[] = {
      {"watched", Watched, true}, {"skipped", Skipped, false}, {"failed", Failed, false}, {"closed early", ClosedEarly, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    engine::Application::SetPlatformOverride("Android");  // the reset puts back the platform too
    ads.videos.clear();
    Load("Level_1");
    LookAtThePhone();
    ASSERT_FALSE(KeySearching::keyComplete);
    script().ShowAnswerAds();
    ASSERT_EQ(ads.videos.size(), 1u);
    EXPECT_EQ(engine::Time::GetTimeScale(), 0.0f);
    Answer(0, c.events);
    // Nothing touched the game on the service's thread.
    EXPECT_EQ(engine::Time::GetTimeScale(), 0.0f);
    EXPECT_FALSE(KeySearching::keyComplete);
    engine.Frame();
    EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
    EXPECT_EQ(KeySearching::keyComplete, c.answered);
  }
}

TEST_F(AdvertisingTest, AnAnswerBeforeTheRequestReturnsIsNotUndoneByTheFreeze) {
  Load("Level_1");
  LookAtThePhone();
  ads.answerAtOnce = Failed;
  script().ShowAnswerAds();
  engine.Frame();
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
}

TEST_F(AdvertisingTest, TheAnswerAdvertisementIsNotAskedForAwayFromThePhone) {
  Load("Level_1");
  LogCapture log;
  script().ShowAnswerAds();
  EXPECT_TRUE(ads.videos.empty());
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
  EXPECT_FALSE(log.Contains(LogLevel::Info, "答案广告"));
}

TEST_F(AdvertisingTest, ARewardWhilePausedFinishesTheSearchAndLeavesTimeStoppedForThePause) {
  Load("Level_1");
  LookAtThePhone();
  script().ShowAnswerAds();
  Tap(KeyCode::Escape);
  engine.Frame();
  ASSERT_TRUE(PlayerMode::isPause);
  Answer(0, Watched);
  engine.Frame();
  EXPECT_TRUE(KeySearching::keyComplete);
  EXPECT_EQ(engine::Time::GetTimeScale(), 0.0f);
}

TEST_F(AdvertisingTest, AServiceThatNeverAnswersDoesNotLeaveTheExamFrozen) {
  Load("Level_1");
  LookAtThePhone();
  script().ShowAnswerAds();
  engine.RunFrames(10 * 60);
  EXPECT_EQ(engine::Time::GetTimeScale(), 0.0f) << "the advertisement may still be showing";
  LogCapture log;
  engine.RunFrames(11 * 60);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AdvertisingTest, TheReviveIsAskedForOnceAtATimeAndGrantedOnlyToALostExam) {
  Load("Level_1");
  PlayerMode::isGameOver = true;
  engine.RunFrames(240);
  script().ShowVideoAd();
  script().ShowVideoAd();
  ASSERT_EQ(ads.videos.size(), 1u) << "a second press while the first is under way asks for nothing";
  Answer(0, Failed);
  engine.Frame();
  EXPECT_TRUE(PlayerMode::isGameOver) << "a failure leaves the player caught";
  script().ShowVideoAd();
  ASSERT_EQ(ads.videos.size(), 2u) << "after a failure the player may ask again";
  // Two rewards for one request (a service that repeats itself): one revive.
  auto twice = [](host::VideoAdListener& l) {
    Watched(l);
    l.OnReward();
  };
  FakeAdService::FromServiceThread([&] { twice(*ads.videos[1]); });
  LogCapture log;
  engine.Frame();
  EXPECT_FALSE(PlayerMode::isGameOver);
  EXPECT_FALSE(PlayerMode::reviveUnused());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "ignored"));
}

TEST_F(AdvertisingTest, TheRevivedPlayerLooksOnWhereFreeLookLeftOff) {
  Load("Level_1");
  // Free look, turned a little to the left.
  TapMouse(1);
  engine.RunFrames(30);
  engine::Input::QueueMouseMotion(-80, 0);
  engine.RunFrames(2);
  PlayerMode& player = *GameObject::Find("Main Camera")->GetComponent<PlayerMode>();
  const float yaw = FieldOf(player, "rotation").get<float>();
  ASSERT_NE(yaw, 0.0f);
  PlayerMode::isGameOver = true;
  engine.RunFrames(240);
  script().ShowVideoAd();
  Answer(0, Watched);
  engine.RunFrames(90);
  // Back to free look: the glide ends at the free-look yaw, not the caught turn's.
  TapMouse(1);
  engine.RunFrames(60);
  const float endYaw = engine::math::EulerAngles(GameObject::Find("Main Camera")->transform().rotation()).y;
  EXPECT_NEAR(std::remainder(endYaw - yaw, 360.0f), 0.0f, 0.5f) << endYaw << " against " << yaw;
}

TEST_F(AdvertisingTest, ARewardThatArrivesAfterItsSceneIsGoneDoesNothing) {
  // The reward reaches the next scene's dispatcher, whose scene has none of its targets.
  struct Case {
    const char* scene;
    std::function<void(VantoAdScript&)> ask;
    const char* next;
  };
  const Case cases[] = {
      {"0_Menu", [](VantoAdScript& s) { s.ShowLevelAd(2); }, "Level_1"},
      {"Level_1",
       [](VantoAdScript& s) {
         PlayerMode::isGameOver = true;
         s.ShowVideoAd();
       },
       "0_Menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ads.videos.clear();
    Load(c.scene);
    c.ask(script(std::string(c.scene) == "0_Menu" ? "MainMenu" : "Ads"));
    ASSERT_EQ(ads.videos.size(), 1u);
    Load(c.next, 3);
    Answer(0, Watched);
    LogCapture log;
    engine.RunFrames(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "its target is gone"));
    engine.RunFrames(6 * 60);
    EXPECT_EQ(engine.activeScene()->name(), c.next) << "no day was launched";
  }
}

TEST_F(AdvertisingTest, ADayTwoRewardLaunchesTheDayAndNothingElseDoes) {
  Load("0_Menu");
  auto& menuAds = script("MainMenu");
  menuAds.ShowLevelAd(3);
  Answer(0, Skipped);
  engine.RunFrames(2);
  EXPECT_FALSE(engine::ScenePath::Find("Canvas/Day 3")->activeSelf());
  menuAds.ShowLevelAd(3);
  Answer(1, Watched);
  engine.RunFrames(2);
  EXPECT_TRUE(engine::ScenePath::Find("Canvas/Day 3")->activeSelf());
  EXPECT_EQ(ads.placements, (std::vector<int64_t>{737888716, 737888716}));
}

TEST_F(AdvertisingTest, OnTheDesktopRewardsComeAtOnceWithNoAdvertisement) {
  engine::Application::SetPlatformOverride("Linux");
  Load("Level_1");
  LookAtThePhone();
  script().ShowAnswerAds();
  EXPECT_TRUE(KeySearching::keyComplete);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
  EXPECT_TRUE(ads.videos.empty());
}

}  // namespace
}  // namespace gametest
