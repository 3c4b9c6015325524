// The local host activity: work run on its interface thread (at the next frame in lockstep, at
// once in free mode) and the runtime permissions the local user grants.
#include "HostTestSupport.h"

using namespace hosttest;
using host::LocalHost;
using Events = std::vector<std::string>;

namespace {

// Work posted from inside running work waits for the following frame. Frame 1 runs "first" and
// "second", and only frame 2 runs what "first" posted, so work that keeps reposting itself cannot
// hold up a frame.
TEST(LocalHostActivity, LockstepWorkRunsAtTheNextFrameOnTheInterfaceThread) {
  Journal journal;
  Journal ads;
  LocalHost services(Lockstep());
  services.activity().RunOnUiThread([&] {
    journal.Add("first");
    services.activity().RunOnUiThread([&] { journal.Add("posted by the work"); });
  });
  services.activity().RunOnUiThread({});  // nothing to run
  services.activity().RunOnUiThread([&] { journal.Add("second"); });
  // The advertisement is here only to reveal the ad service's thread. A delay of 1 makes its
  // events arrive in the first BeginFrame, so its journal has an entry to compare with at the end.
  services.adControls().delayFrames = 1;
  services.ads().ShowInterstitial(1, std::make_shared<InterstitialRecorder>(ads));
  EXPECT_EQ(journal.size(), 0u);
  services.BeginFrame();
  EXPECT_EQ(journal.events(), (Events{"first", "second"}));
  services.BeginFrame();
  EXPECT_EQ(journal.events(), (Events{"first", "second", "posted by the work"}));
  ASSERT_EQ(journal.threads().size(), 1u);
  EXPECT_NE(journal.threads()[0], std::this_thread::get_id());
  EXPECT_NE(journal.threads()[0], ads.threads().at(0)) << "the interface thread is the ad service's";
}

TEST(LocalHostActivity, FreeModeWorkRunsWithoutWaitingForAFrame) {
  Journal journal;
  LocalHost services(Lockstep(false));
  services.activity().RunOnUiThread([&] { journal.Add("work"); });
  // The work runs on another thread at a moment the test does not control, so it waits for the
  // entry. The frame number stays 0, which shows that no frame was needed.
  ASSERT_TRUE(journal.WaitForSize(1));
  EXPECT_NE(journal.threads().at(0), std::this_thread::get_id());
  EXPECT_EQ(services.frame(), 0);
}

// The counter goes up once for each call, not for each permission: three names in two calls, one
// of them already granted, give 2. A name that was not requested stays refused.
TEST(LocalHostActivity, PermissionsAreGrantedOnceRequested) {
  LocalHost services(Lockstep());
  host::HostActivity& activity = services.activity();
  EXPECT_FALSE(activity.IsPermissionGranted("storage"));
  activity.RequestPermissions({"storage", "phone"});
  activity.RequestPermissions({"storage"});
  EXPECT_TRUE(activity.IsPermissionGranted("storage"));
  EXPECT_TRUE(activity.IsPermissionGranted("phone"));
  EXPECT_FALSE(activity.IsPermissionGranted("camera"));
  EXPECT_EQ(services.accountControls().permissionRequests, 2);
  // Asked on the interface thread, the answer is the same.
  Journal journal;
  activity.RunOnUiThread([&] { journal.Add(activity.IsPermissionGranted("phone") ? "granted" : "not granted"); });
  services.BeginFrame();
  EXPECT_EQ(journal.events(), Events{"granted"});
  EXPECT_FALSE(activity.applicationContext().packageName().empty());
}

}  // namespace
