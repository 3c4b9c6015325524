// The local host services' lifetime and threads: destruction with work pending or running, what
// outlives them (a drawn advertisement, the dialog's answer), HostServices, calls made off the
// frame thread, listeners that ask for more, and many threads at once.
#include "HostTestSupport.h"

#include "engine/core/Log.h"
#include "host/HostServices.h"

#include <atomic>

using namespace hosttest;
using host::LocalHost;
using Events = std::vector<std::string>;

namespace {

bool IsPrefix(const Events& prefix, const Events& of) {
  return prefix.size() <= of.size() && std::equal(prefix.begin(), prefix.end(), of.begin());
}

TEST(LocalHostLifetime, DestructionDropsWhatIsPendingAndReleasesTheListeners) {
  Journal journal;
  FakeAdView adView;
  FakeDialogView dialogView;
  auto services = std::make_unique<LocalHost>(Lockstep());
  services->SetViews(&adView, &dialogView);
  auto video = std::make_shared<VideoRecorder>(journal);
  auto watcher = std::make_shared<AccountRecorder>(journal, "watcher");
  auto exit = std::make_shared<ExitRecorder>(journal, "exit");
  auto login = std::make_shared<LoginRecorder>(journal);
  const std::weak_ptr<VideoRecorder> videoLeft = video;
  const std::weak_ptr<AccountRecorder> watcherLeft = watcher;
  const std::weak_ptr<ExitRecorder> exitLeft = exit;
  const std::weak_ptr<LoginRecorder> loginLeft = login;

  services->ads().ShowRewardedVideo(1, std::move(video));  // drawn: shown due next frame
  services->accounts().RegisterAccountWatcher(std::move(watcher));
  services->RaiseAccountChanged();
  services->accounts().ShowExitDialog(services->activity(), std::move(exit));
  services->accountControls().loginDelayFrames = 50;
  services->accounts().Login(services->activity(), std::move(login));
  services->activity().RunOnUiThread([&] { journal.Add("work"); });
  ASSERT_TRUE(services->AnswerExitDialog(true));  // its confirmation is due next frame
  const int hidesBefore = dialogView.hideCalls;
  services.reset();

  EXPECT_EQ(journal.size(), 0u);
  EXPECT_TRUE(videoLeft.expired());
  EXPECT_TRUE(watcherLeft.expired());
  EXPECT_TRUE(exitLeft.expired());
  EXPECT_TRUE(loginLeft.expired());
  EXPECT_EQ(adView.dismissed, 0);
  EXPECT_EQ(dialogView.hideCalls, hidesBefore);
}

// A listener is running when the services go: they wait for it, and what comes after it is
// delivered in order or not at all. It reads HostServices meanwhile, which the services clear
// only once their threads are gone.
TEST(LocalHostLifetime, DestructionWhileAListenerRunsEndsCleanly) {
  for (bool lockstep : {true, false}) {
    SCOPED_TRACE(lockstep ? "lockstep" : "free");
    Journal journal;
    Gate entered;
    Gate leave;
    auto services = std::make_unique<LocalHost>(Lockstep(lockstep));
    services->Install();
    services->adControls().outcomeSet = true;
    services->adControls().delayFrames = 0;
    auto listener = std::make_shared<VideoRecorder>(journal);
    listener->onShown = [&] {
      entered.Open();
      if (!leave.Wait()) journal.Add("never let go");
      if (host::HostServices::ads() == nullptr) journal.Add("uninstalled while running");
    };
    services->ads().ShowRewardedVideo(1, listener);
    services->ads().ShowRewardedVideo(2, listener);
    ASSERT_TRUE(entered.Wait());
    std::thread opener([&] { leave.Open(); });
    services.reset();
    opener.join();
    const Events all{"shown", "completed", "reward", "closed", "shown", "completed", "reward", "closed"};
    const Events got = journal.events();
    EXPECT_TRUE(IsPrefix(got, all)) << testing::PrintToString(got);
    EXPECT_FALSE(got.empty()) << "the running listener was cut short";
  }
}

TEST(LocalHostLifetime, AShowOrADialogAnswerOutlivingTheServicesDoesNothing) {
  Journal journal;
  FakeAdView adView;
  FakeDialogView dialogView;
  auto services = std::make_unique<LocalHost>(Lockstep());
  services->SetViews(&adView, &dialogView);
  services->ads().ShowRewardedVideo(9, std::make_shared<VideoRecorder>(journal));
  services->accounts().ShowExitDialog(services->activity(), std::make_shared<ExitRecorder>(journal, "exit"));
  services->BeginFrame();
  ASSERT_EQ(adView.shows.size(), 1u);
  ASSERT_TRUE(dialogView.answer);
  services.reset();

  host::AdShow& show = *adView.shows[0];
  EXPECT_EQ(show.kind(), host::AdKind::RewardedVideo);
  EXPECT_EQ(show.placement(), 9);
  show.Clicked();
  show.Watched();
  show.Skipped();
  show.Closed();
  dialogView.answer(true);
  EXPECT_EQ(journal.events(), Events{"shown"});
}

TEST(LocalHostLifetime, HostServicesPointAtTheServicesUntilTheyGo) {
  auto first = std::make_unique<LocalHost>(Lockstep());
  first->Install();
  EXPECT_EQ(host::HostServices::ads(), &first->ads());
  EXPECT_EQ(host::HostServices::accounts(), &first->accounts());
  EXPECT_EQ(host::HostServices::activity(), &first->activity());
  first.reset();
  EXPECT_EQ(host::HostServices::ads(), nullptr);
  EXPECT_EQ(host::HostServices::accounts(), nullptr);
  EXPECT_EQ(host::HostServices::activity(), nullptr);

  auto older = std::make_unique<LocalHost>(Lockstep());
  auto newer = std::make_unique<LocalHost>(Lockstep());
  older->Install();
  newer->Install();
  older.reset();  // not what they point at
  EXPECT_EQ(host::HostServices::ads(), &newer->ads());
  newer.reset();
  EXPECT_EQ(host::HostServices::ads(), nullptr);
}

TEST(LocalHostLifetime, CallsFromAnotherThreadAreMadeAtTheNextFrame) {
  engine::LogCapture log;
  Journal journal;
  LocalHost services(Lockstep());
  services.adControls().outcomeSet = true;
  services.adControls().delayFrames = -1;  // made on the frame thread, they answer at once
  services.accountControls().loginDelayFrames = -1;
  std::thread other([&] {
    services.ads().ShowInterstitial(4, std::make_shared<InterstitialRecorder>(journal));
    services.accounts().Login(services.activity(), std::make_shared<LoginRecorder>(journal));
    services.activity().RequestPermissions({"storage"});
  });
  other.join();
  EXPECT_EQ(services.adControls().requestCount, 0);
  EXPECT_EQ(services.accountControls().loginCount, 0);
  EXPECT_EQ(services.accountControls().permissionRequests, 0);
  EXPECT_EQ(journal.size(), 0u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "ShowInterstitial was called off the frame thread"));
  services.BeginFrame();
  EXPECT_EQ(services.adControls().requestCount, 1);
  EXPECT_EQ(services.accountControls().loginCount, 1);
  EXPECT_EQ(services.accountControls().permissionRequests, 1);
  EXPECT_TRUE(services.activity().IsPermissionGranted("storage"));
  EXPECT_EQ(journal.events(), (Events{"shown", "closed", "login ok 考生"}));
}

// A listener that asks for the next advertisement from the service's thread, through
// HostServices, as game code would.
TEST(LocalHostLifetime, AListenerMayAskForMoreOnTheServicesThread) {
  Journal journal;
  LocalHost services(Lockstep());
  services.Install();
  services.adControls().outcomeSet = true;
  auto video = std::make_shared<VideoRecorder>(journal);
  video->onClosed = [&] {
    host::HostServices::ads()->ShowInterstitial(2, std::make_shared<InterstitialRecorder>(journal));
    host::HostServices::activity()->RunOnUiThread([&] { journal.Add("work"); });
  };
  services.ads().ShowRewardedVideo(1, video);
  services.BeginFrame();  // the video; the interstitial is asked for
  EXPECT_EQ(journal.events(), (Events{"shown", "completed", "reward", "closed"}));
  services.BeginFrame();  // the request is made (due next frame), the work runs
  EXPECT_EQ(journal.events(), (Events{"shown", "completed", "reward", "closed", "work"}));
  services.BeginFrame();
  EXPECT_EQ(journal.events(), (Events{"shown", "completed", "reward", "closed", "work", "shown", "closed"}));
  EXPECT_EQ(services.adControls().requestCount, 2);
}

// Game threads post interface work and ask for advertisements while frames run; every piece
// arrives once, on its service's thread.
TEST(LocalHostLifetime, ManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kWorkEach = 200;
  constexpr int kAdsEach = 20;
  for (bool lockstep : {true, false}) {
    SCOPED_TRACE(lockstep ? "lockstep" : "free");
    engine::LogCapture quiet;  // each request off the frame thread says so
    Journal work;
    Journal ads;
    LocalHost services(Lockstep(lockstep));
    services.adControls().outcomeSet = true;
    services.adControls().outcome = host::AdOutcome::Close;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < kWorkEach; ++i) {
          services.activity().RunOnUiThread([&] { work.Add("work"); });
          if (i % (kWorkEach / kAdsEach) == 0) services.ads().ShowInterstitial(i, std::make_shared<InterstitialRecorder>(ads));
          (void)services.activity().IsPermissionGranted("storage");
        }
        running.fetch_sub(1);
      });
    while (running.load() > 0) {
      services.BeginFrame();
      services.activity().RequestPermissions({"storage"});
      std::this_thread::yield();
    }
    for (auto& t : threads) t.join();
    Frames(services, 3);  // the last calls are made, then their events are due
    ASSERT_TRUE(work.WaitForSize(kThreads * kWorkEach));
    ASSERT_TRUE(ads.WaitForSize(kThreads * kAdsEach * 2));
    EXPECT_EQ(work.size(), static_cast<size_t>(kThreads * kWorkEach));
    EXPECT_EQ(ads.size(), static_cast<size_t>(kThreads * kAdsEach * 2));
    EXPECT_EQ(services.adControls().requestCount, kThreads * kAdsEach);
    EXPECT_EQ(work.threads().size(), 1u);
    EXPECT_EQ(ads.threads().size(), 1u);
    EXPECT_NE(work.threads()[0], ads.threads()[0]);
  }
}

}  // namespace
