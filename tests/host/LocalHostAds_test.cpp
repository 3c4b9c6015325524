// The local advertising service: the event orders of every outcome, when and on which thread
// events arrive for each delay (the account service's answers too), free mode, and the
// advertisement the player decides through the game's drawing of it.
#include "HostTestSupport.h"

#include "engine/core/Log.h"

#include <algorithm>

using namespace hosttest;
using host::AdKind;
using host::AdOutcome;
using host::LocalHost;
using Events = std::vector<std::string>;

namespace {

// A request of each kind whose answer comes after a delay, with the delay's control and what it
// answers with the default controls.
struct Request {
  const char* name;
  // Plain function pointers, so the lambdas in the table cannot capture; whatever they need comes
  // in through their parameters.
  void (*setDelay)(LocalHost&, int);
  void (*make)(LocalHost&, Journal&);
  Events events;
};

// Marking the outcome as set makes the controls decide the advertisement, so it runs to its end
// without a view. The outcome itself keeps its default, which for a rewarded video ends in the
// reward.
void AdDelay(LocalHost& services, int delay) {
  services.adControls().delayFrames = delay;
  services.adControls().outcomeSet = true;
}
void AccountDelay(LocalHost& services, int delay) { services.accountControls().loginDelayFrames = delay; }

// The two account rows share a single delay control, and so do the three ad rows. The expected
// events hold only while the other controls keep their defaults: changing the default user name or
// the default ad outcome changes this table.
std::vector<Request> Requests() {
  return {
      {"rewarded video",
       AdDelay,
       [](LocalHost& s, Journal& j) { s.ads().ShowRewardedVideo(7, std::make_shared<VideoRecorder>(j)); },
       {"shown", "completed", "reward", "closed"}},
      {"interstitial",
       AdDelay,
       [](LocalHost& s, Journal& j) { s.ads().ShowInterstitial(8, std::make_shared<InterstitialRecorder>(j)); },
       {"shown", "closed"}},
      {"ad initialise",
       AdDelay,
       [](LocalHost& s, Journal& j) {
         s.ads().Initialise(s.activity().applicationContext(), "app-key", std::make_shared<AdInitRecorder>(j));
       },
       {"init ok"}},
      {"account initialise",
       AccountDelay,
       [](LocalHost& s, Journal& j) {
         s.accounts().Initialise(s.activity(), "app-key", "cp-id", std::make_shared<AccountInitRecorder>(j));
       },
       {"init ok"}},
      {"login",
       AccountDelay,
       [](LocalHost& s, Journal& j) { s.accounts().Login(s.activity(), std::make_shared<LoginRecorder>(j)); },
       {"login ok 考生"}},
  };
}

// The three frames run beforehand prove that the delay counts from the frame of the request and
// not from the start. With a delay of 2, the request made at frame 3 stays silent at frame 4 and
// is answered in frame 5.
TEST(LocalHostDelivery, ArrivesAtTheStartOfFrameNPlusDOnAServiceThread) {
  for (const Request& request : Requests()) {
    for (int delay : {1, 2, 5}) {
      SCOPED_TRACE(std::string(request.name) + ", delay " + std::to_string(delay));
      Journal journal;
      LocalHost services(Lockstep());
      Frames(services, 3);
      request.setDelay(services, delay);
      request.make(services, journal);
      EXPECT_EQ(journal.size(), 0u) << "delivered in the request call";
      // Covers the frames before the due one; for a delay of 1 there are none and the body does
      // not run.
      for (int frame = 1; frame < delay; ++frame) {
        services.BeginFrame();
        EXPECT_EQ(journal.size(), 0u) << "delivered at frame N + " << frame;
      }
      services.BeginFrame();
      EXPECT_EQ(services.frame(), 3 + delay);
      EXPECT_EQ(journal.events(), request.events);
      const auto threads = journal.threads();
      ASSERT_EQ(threads.size(), 1u) << "one request's events came on several threads";
      EXPECT_NE(threads[0], std::this_thread::get_id());
      // Further frames after the delivery would bring out an event that had stayed in the queue.
      Frames(services, 3);
      EXPECT_EQ(journal.events(), request.events) << "delivered twice";
    }
  }
}

// No frame is run and nothing is waited for. The request call itself blocks until the service
// thread has delivered all its events, in free mode as well, so the journal can be read at once
// although the events came on another thread.
TEST(LocalHostDelivery, DelayMinusOneArrivesBeforeTheRequestReturns) {
  for (const Request& request : Requests()) {
    for (bool lockstep : {true, false}) {
      for (int delay : {-1, -4}) {  // below -1 counts as -1
        SCOPED_TRACE(std::string(request.name) + (lockstep ? ", lockstep" : ", free") + ", delay " + std::to_string(delay));
        Journal journal;
        LocalHost services(Lockstep(lockstep));
        request.setDelay(services, delay);
        request.make(services, journal);
        EXPECT_EQ(journal.events(), request.events);
        const auto threads = journal.threads();
        ASSERT_EQ(threads.size(), 1u);
        EXPECT_NE(threads[0], std::this_thread::get_id());
      }
    }
  }
}

// The listener's first event holds its thread until the test opens the gate: a request call, or a
// free-mode frame, that waited for it would not return before the hang guard.
TEST(LocalHostDelivery, DelayZeroAndFreeModeHandOverWithoutWaiting) {
  struct Case {
    const char* name;
    bool lockstep;
    int delay;
    // How many frames bring the request to its due time; a delay of 0 is due in the request call.
    // A positive delay in lockstep has no case here, because there BeginFrame returns only after
    // the events are delivered and the closed gate would hold it up.
    int framesToDue;
  };
  for (const Case c : {Case{"delay 0, lockstep", true, 0, 0}, Case{"delay 0, free", false, 0, 0},
                       Case{"delay 1, free", false, 1, 1}, Case{"delay 3, free", false, 3, 3}}) {
    SCOPED_TRACE(c.name);
    Journal journal;
    Gate gate;
    LocalHost services(Lockstep(c.lockstep));
    AdDelay(services, c.delay);
    auto listener = std::make_shared<VideoRecorder>(journal);
    // The recorder runs this before it journals "shown", so while the gate is closed the journal
    // stays empty. If the gate is not opened in time, the extra entry makes the comparison below
    // fail instead of leaving the thread blocked.
    listener->onShown = [&] {
      if (!gate.Wait()) journal.Add("the gate was never opened");
    };
    services.ads().ShowRewardedVideo(1, listener);
    Frames(services, c.framesToDue);
    // Reaching this line with an empty journal is the proof: the call and the frames returned
    // while the listener was still held.
    EXPECT_EQ(journal.size(), 0u) << "the frame thread waited for the listener";
    gate.Open();
    // Once the gate is open the events come in on the service thread at their own pace, so the
    // test waits for all four.
    ASSERT_TRUE(journal.WaitForSize(4));
    EXPECT_EQ(journal.events(), (Events{"shown", "completed", "reward", "closed"}));
    EXPECT_NE(journal.threads()[0], std::this_thread::get_id());
  }
}

// Several requests go to each service in the same frame, so that a service spreading its requests
// over several threads would show up too, and not only two services sharing one.
TEST(LocalHostDelivery, EachServiceAnswersOnAThreadOfItsOwn) {
  Journal ads;
  Journal accounts;
  Journal activity;
  LocalHost services(Lockstep());
  AdDelay(services, 1);
  services.ads().ShowRewardedVideo(1, std::make_shared<VideoRecorder>(ads));
  services.ads().ShowInterstitial(2, std::make_shared<InterstitialRecorder>(ads));
  services.accounts().Login(services.activity(), std::make_shared<LoginRecorder>(accounts));
  services.accounts().Initialise(services.activity(), "k", "i", std::make_shared<AccountInitRecorder>(accounts));
  services.activity().RunOnUiThread([&] { activity.Add("work"); });
  services.BeginFrame();
  // Four events from the video and two from the interstitial. These size checks stop the test
  // before the at(0) calls below could throw on an empty journal.
  ASSERT_EQ(ads.size(), 6u);
  ASSERT_EQ(accounts.size(), 2u);
  ASSERT_EQ(activity.size(), 1u);
  const std::vector<std::thread::id> threads = {ads.threads().at(0), accounts.threads().at(0), activity.threads().at(0)};
  EXPECT_EQ(ads.threads().size(), 1u);
  EXPECT_EQ(accounts.threads().size(), 1u);
  for (size_t i = 0; i < threads.size(); ++i) {
    EXPECT_NE(threads[i], std::this_thread::get_id());
    // Starting at i + 1 compares each pair of the three threads once and none with itself.
    for (size_t j = i + 1; j < threads.size(); ++j) EXPECT_NE(threads[i], threads[j]) << i << " and " << j << " share a thread";
  }
}

// With the outcome marked as set, the view is passed over and the whole sequence comes from the
// controls. An interstitial has neither reward nor skip, so those outcomes shorten to "shown" and
// "closed"; None counts as a request but produces no event.
TEST(LocalHostAds, ConsoleOutcomesGiveTheServicesOrders) {
  struct Case {
    AdKind kind;
    AdOutcome outcome;
    Events events;
  };
  const Case cases[] = {
      {AdKind::RewardedVideo, AdOutcome::Reward, {"shown", "completed", "reward", "closed"}},
      {AdKind::RewardedVideo, AdOutcome::Skip, {"shown", "skip clicked", "closed"}},
      {AdKind::RewardedVideo, AdOutcome::Close, {"shown", "closed"}},
      {AdKind::RewardedVideo, AdOutcome::Fail, {"show failed -1"}},
      {AdKind::RewardedVideo, AdOutcome::None, {}},
      {AdKind::Interstitial, AdOutcome::Reward, {"shown", "closed"}},
      {AdKind::Interstitial, AdOutcome::Skip, {"shown", "closed"}},
      {AdKind::Interstitial, AdOutcome::Close, {"shown", "closed"}},
      {AdKind::Interstitial, AdOutcome::Fail, {"show failed -1"}},
      {AdKind::Interstitial, AdOutcome::None, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.kind == AdKind::RewardedVideo ? "rewarded video" : "interstitial") << ", outcome "
                                    << static_cast<int>(c.outcome));
    Journal journal;
    FakeAdView view;  // set, but the console's outcome decides
    LocalHost services(Lockstep());
    services.SetViews(&view, nullptr);
    services.adControls().outcome = c.outcome;
    services.adControls().outcomeSet = true;
    if (c.kind == AdKind::RewardedVideo)
      services.ads().ShowRewardedVideo(31, std::make_shared<VideoRecorder>(journal));
    else
      services.ads().ShowInterstitial(31, std::make_shared<InterstitialRecorder>(journal));
    // One frame is enough for the default delay; the extra ones give the None cases time to show
    // that nothing arrives late.
    Frames(services, 3);
    EXPECT_EQ(journal.events(), c.events);
    EXPECT_TRUE(view.shows.empty()) << "drawn although the console decided";
    EXPECT_FALSE(services.adShowing());
    EXPECT_EQ(services.adControls().requestCount, 1);
    EXPECT_EQ(services.adControls().lastPlacement, 31);
  }
}

// Neither an outcome nor a view is set, so the default outcome applies. Both requests are made in
// the same frame and both succeed: the limit of one advertisement at a time concerns drawn ones.
// The events do not interleave, and the first advertisement finishes before the second is shown.
TEST(LocalHostAds, WithoutAViewTheDefaultOutcomeDecides) {
  Journal journal;
  LocalHost services(Lockstep());
  services.ads().ShowRewardedVideo(1, std::make_shared<VideoRecorder>(journal));
  services.ads().ShowInterstitial(2, std::make_shared<InterstitialRecorder>(journal));
  services.BeginFrame();
  EXPECT_EQ(journal.events(), (Events{"shown", "completed", "reward", "closed", "shown", "closed"}));
  EXPECT_EQ(services.adControls().requestCount, 2);
  EXPECT_EQ(services.adControls().lastPlacement, 2);
}

TEST(LocalHostAds, InitialiseAnswersItsOutcomeAndNeverLogsTheKey) {
  struct Case {
    const char* key;
    host::ServiceOutcome outcome;
    const char* event;
  };
  // An empty key gives -2 although the controls ask for Success, the same precedence as in the
  // account service.
  for (const Case c : {Case{"secret-ad-key", host::ServiceOutcome::Success, "init ok"},
                       Case{"secret-ad-key", host::ServiceOutcome::Fail, "init failed -1"},
                       Case{"", host::ServiceOutcome::Success, "init failed -2"}}) {
    SCOPED_TRACE(c.event);
    engine::LogCapture log;
    Journal journal;
    LocalHost services(Lockstep());
    services.adControls().initOutcome = c.outcome;
    services.ads().Initialise(services.activity().applicationContext(), c.key, std::make_shared<AdInitRecorder>(journal));
    EXPECT_EQ(journal.size(), 0u);
    services.BeginFrame();
    EXPECT_EQ(journal.events(), Events{c.event});
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
  }
}

// ---- the drawn advertisement ----

enum class Act { Clicked, Watched, Skipped, Closed };

void Apply(host::AdShow& show, Act act) {
  switch (act) {
    case Act::Clicked: show.Clicked(); break;
    case Act::Watched: show.Watched(); break;
    case Act::Skipped: show.Skipped(); break;
    case Act::Closed: show.Closed(); break;
  }
}

// The service receives the only reference to the recorder and keeps it alive; a caller follows the
// request through the journal alone.
void Ask(LocalHost& services, AdKind kind, int64_t placement, Journal& journal) {
  if (kind == AdKind::RewardedVideo)
    services.ads().ShowRewardedVideo(placement, std::make_shared<VideoRecorder>(journal));
  else
    services.ads().ShowInterstitial(placement, std::make_shared<InterstitialRecorder>(journal));
}

// Every script runs with each delay, since the order of events must not depend on it. The scripts
// also fix what repeated and late reports do: a second Watched gives no second reward, a skip
// after the reward only closes, and reports after the end are ignored.
TEST(LocalHostAds, ThePlayerDecidesThroughTheDrawnAdvertisement) {
  struct Script {
    const char* name;
    AdKind kind;
    std::vector<Act> acts;
    Events events;
  };
  const Script scripts[] = {
      {"watched, closed", AdKind::RewardedVideo, {Act::Watched, Act::Closed}, {"shown", "completed", "reward", "closed"}},
      {"skipped", AdKind::RewardedVideo, {Act::Skipped}, {"shown", "skip clicked", "closed"}},
      {"closed early", AdKind::RewardedVideo, {Act::Closed}, {"shown", "closed"}},
      {"clicked around the reward",
       AdKind::RewardedVideo,
       {Act::Clicked, Act::Watched, Act::Clicked, Act::Closed},
       {"shown", "clicked", "completed", "reward", "clicked", "closed"}},
      {"watched twice",
       AdKind::RewardedVideo,
       {Act::Watched, Act::Watched, Act::Closed},
       {"shown", "completed", "reward", "closed"}},
      {"skipped after the reward",
       AdKind::RewardedVideo,
       {Act::Watched, Act::Skipped},
       {"shown", "completed", "reward", "closed"}},
      {"reports after the end",
       AdKind::RewardedVideo,
       {Act::Skipped, Act::Watched, Act::Clicked, Act::Closed, Act::Skipped},
       {"shown", "skip clicked", "closed"}},
      {"interstitial watched, closed", AdKind::Interstitial, {Act::Watched, Act::Closed}, {"shown", "closed"}},
      {"interstitial skipped", AdKind::Interstitial, {Act::Skipped}, {"shown", "closed"}},
      {"interstitial clicked", AdKind::Interstitial, {Act::Clicked, Act::Closed, Act::Clicked}, {"shown", "clicked", "closed"}},
  };
  for (const Script& script : scripts) {
    for (int delay : {-1, 0, 1, 2}) {
      SCOPED_TRACE(std::string(script.name) + ", delay " + std::to_string(delay));
      Journal journal;
      FakeAdView view;
      Events atPresent;
      // Copies the journal at the moment the view is asked to draw, to compare the time of
      // presentation with the delivery of "shown".
      view.onPresent = [&](host::AdShow&) { atPresent = journal.events(); };
      LocalHost services(Lockstep());
      services.SetViews(&view, nullptr);
      services.adControls().delayFrames = delay;
      Ask(services, script.kind, 42, journal);
      // A delay of -1 or 0 presents the advertisement inside the request call, so no frames are
      // run for it; max also keeps the negative delay from being used as a count.
      Frames(services, std::max(delay, 0));
      ASSERT_EQ(view.shows.size(), 1u);
      host::AdShow& show = *view.shows[0];
      EXPECT_EQ(show.kind(), script.kind);
      EXPECT_EQ(show.placement(), 42);
      EXPECT_TRUE(services.adShowing());
      // With a delay of 0 "shown" is handed to the service thread without waiting, so it may or
      // may not be in the journal when the view draws. Only the other delays guarantee the order.
      if (delay != 0) {
        EXPECT_EQ(atPresent, Events{"shown"}) << "presented before shown was delivered";
      }
      for (Act act : script.acts) {
        Apply(show, act);
        services.BeginFrame();
      }
      // The frame after each act can leave the last report undelivered when the delay is 2, so the
      // full delay is run once more.
      Frames(services, std::max(delay, 0));
      // Matters for a delay of 0, where the events may still be on their way on the service
      // thread; with the other delays they are already there.
      ASSERT_TRUE(journal.WaitForSize(script.events.size()));
      EXPECT_EQ(journal.events(), script.events);
      EXPECT_FALSE(services.adShowing());
      EXPECT_EQ(view.shows.size(), 1u);
      // A view that reports the end itself is not told to dismiss the advertisement as well.
      EXPECT_EQ(view.dismissed, 0);
    }
  }
}

// The delay applies afresh to each report, counted from the frame it was made in. The video asked
// for at frame 0 is drawn at frame 2, Watched is reported then and arrives at frame 4, and Closed
// is reported at frame 4 and arrives at frame 6.
TEST(LocalHostAds, TheViewsReportsAreDueAtTheirFramePlusD) {
  Journal journal;
  FakeAdView view;
  LocalHost services(Lockstep());
  services.SetViews(&view, nullptr);
  services.adControls().delayFrames = 2;
  services.ads().ShowRewardedVideo(1, std::make_shared<VideoRecorder>(journal));
  services.BeginFrame();
  EXPECT_TRUE(view.shows.empty());
  EXPECT_FALSE(services.adShowing());
  services.BeginFrame();
  ASSERT_EQ(view.shows.size(), 1u);
  EXPECT_TRUE(services.adShowing());

  struct Step {
    Act act;
    Events after;  // what has arrived once the report's delay has passed
  };
  for (const Step& step :
       {Step{Act::Watched, {"shown", "completed", "reward"}}, Step{Act::Closed, {"shown", "completed", "reward", "closed"}}}) {
    // Taken before the report, so that the check one frame later shows that nothing has been added
    // yet.
    const Events before = journal.events();
    Apply(*view.shows[0], step.act);
    services.BeginFrame();
    EXPECT_EQ(journal.events(), before) << "arrived a frame early";
    services.BeginFrame();
    EXPECT_EQ(journal.events(), step.after);
  }
  EXPECT_FALSE(services.adShowing());
}

// Events of one advertisement are delivered in the order they were reported, even if a later one
// has a shorter delay. Watched is reported at frame 3 and due at frame 6; Closed then gets a delay
// of -1 but is held back until frame 6 too, so the reward still comes before the close.
TEST(LocalHostAds, EventsOfOneAdvertisementKeepTheirOrderWhenTheDelayChanges) {
  Journal journal;
  FakeAdView view;
  LocalHost services(Lockstep());
  services.SetViews(&view, nullptr);
  services.adControls().delayFrames = 3;
  services.ads().ShowRewardedVideo(1, std::make_shared<VideoRecorder>(journal));
  Frames(services, 3);
  ASSERT_EQ(view.shows.size(), 1u);
  view.shows[0]->Watched();  // due in 3 frames
  services.adControls().delayFrames = -1;
  view.shows[0]->Closed();  // would arrive at once, ahead of the reward
  EXPECT_EQ(journal.events(), Events{"shown"});
  // Frames 4 and 5, both before the reward is due: the close must not slip through on its own.
  Frames(services, 2);
  EXPECT_EQ(journal.events(), Events{"shown"});
  services.BeginFrame();
  EXPECT_EQ(journal.events(), (Events{"shown", "completed", "reward", "closed"}));
}

// A drawn advertisement occupies its place from the request until its end, not just while it is on
// screen. The second request fails though nothing is drawn yet, the third fails during the show,
// and the fourth succeeds after the close.
TEST(LocalHostAds, AnotherDrawnRequestFailsWhileOneIsDueOrShowing) {
  Journal first;
  Journal second;
  Journal third;
  FakeAdView view;
  LocalHost services(Lockstep());
  services.SetViews(&view, nullptr);
  services.ads().ShowRewardedVideo(1, std::make_shared<VideoRecorder>(first));
  services.ads().ShowInterstitial(2, std::make_shared<InterstitialRecorder>(second));  // the first is due
  services.BeginFrame();
  EXPECT_EQ(second.events(), Events{"show failed -1"});
  ASSERT_EQ(view.shows.size(), 1u);
  services.ads().ShowRewardedVideo(3, std::make_shared<VideoRecorder>(third));  // the first is on screen
  services.BeginFrame();
  EXPECT_EQ(third.events(), Events{"show failed -1"});
  EXPECT_EQ(view.shows.size(), 1u);
  // Refused requests are counted as well.
  EXPECT_EQ(services.adControls().requestCount, 3);

  view.shows[0]->Closed();
  services.BeginFrame();
  EXPECT_EQ(first.events(), (Events{"shown", "closed"}));
  Journal fourth;
  services.ads().ShowInterstitial(4, std::make_shared<InterstitialRecorder>(fourth));  // drawn again
  services.BeginFrame();
  EXPECT_EQ(view.shows.size(), 2u);
  EXPECT_TRUE(services.adShowing());
}

// An advertisement that loses its view still gives its listener a complete sequence, "shown" and
// then "closed" without a reward, even if it was never drawn. Otherwise a game waiting for the
// close would wait for ever.
TEST(LocalHostAds, AnAdvertisementWithoutItsViewCloses) {
  struct Case {
    const char* name;
    bool presentedFirst;  // taken away while on screen, or before it was due
    bool replaced;        // by another view, or taken away (null)
    // Only a view replaced during the show is told to dismiss; one taken away with null in its
    // place gets no call.
    int dismissed;        // what the old view was told
  };
  for (const Case c : {Case{"taken away on screen", true, false, 0}, Case{"replaced on screen", true, true, 1},
                       Case{"taken away while due", false, false, 0}}) {
    SCOPED_TRACE(c.name);
    Journal journal;
    FakeAdView view;
    FakeAdView other;
    LocalHost services(Lockstep());
    services.SetViews(&view, nullptr);
    services.ads().ShowRewardedVideo(1, std::make_shared<VideoRecorder>(journal));
    if (c.presentedFirst) services.BeginFrame();
    services.SetViews(c.replaced ? &other : nullptr, nullptr);
    Frames(services, 2);
    EXPECT_EQ(journal.events(), (Events{"shown", "closed"}));
    EXPECT_FALSE(services.adShowing());
    EXPECT_EQ(view.dismissed, c.dismissed);
    EXPECT_EQ(view.shows.size(), c.presentedFirst ? 1u : 0u);
    // The new view does not take over the running advertisement; it is closed, not drawn again.
    EXPECT_TRUE(other.shows.empty());
    if (c.presentedFirst) {
      // The fake view still holds the old show, so a late report remains possible. It must add
      // nothing to the two entries, least of all a reward.
      view.shows[0]->Watched();  // the old show is over
      services.BeginFrame();
      EXPECT_EQ(journal.size(), 2u);
    }
  }
}

// The show is over before Present has returned to the service that called it. The three delays put
// that call in different places: within the request for -1 and 0, and within BeginFrame for 1.
TEST(LocalHostAds, AViewThatEndsTheShowInsidePresentIsSafe) {
  for (int delay : {-1, 0, 1}) {
    SCOPED_TRACE(delay);
    Journal journal;
    FakeAdView view;
    view.onPresent = [](host::AdShow& show) {
      show.Watched();
      show.Closed();
    };
    LocalHost services(Lockstep());
    services.SetViews(&view, nullptr);
    services.adControls().delayFrames = delay;
    services.ads().ShowRewardedVideo(1, std::make_shared<VideoRecorder>(journal));
    // With a delay of 1 the view is asked to draw in frame 1 and its reports are due in frame 2,
    // so three frames cover each case. The wait that follows is for the delay of 0, where the
    // delivery may lag behind the frames.
    Frames(services, 3);
    ASSERT_TRUE(journal.WaitForSize(4));
    EXPECT_EQ(journal.events(), (Events{"shown", "completed", "reward", "closed"}));
    EXPECT_FALSE(services.adShowing());
  }
}

}  // namespace
