// LocalHost: the desktop's advertising service, account service and host activity. The frame
// thread keeps every piece of state (the controls, the schedule of due events, the drawn
// advertisement, the exit dialog, the watchers); the three service threads only run the
// listener calls they are handed, each with copies of what it reports.
#include "host/local/LocalHost.h"

#include "engine/core/Log.h"
#include "host/HostServices.h"
#include "host/local/Printable.h"
#include "host/local/ServiceThread.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace host {
namespace {

using engine::Log;
using Task = ServiceThread::Task;

// Plays the platform's advertising, account and permission calls on the desktop: a request passes
// a thin service class, reaches HostCore and becomes a list of listener calls. Deliver posts that
// list to a service thread at once or puts it in the schedule, which BeginFrame empties as frames
// fall due, so delayed answers never arrive unless BeginFrame keeps running. Without a preset
// outcome, an advertisement goes to the game's AdView as a DrawnAd, whose reports return through a
// weak link to HostCore and take the same path. The exit dialog's answer comes back over the same
// kind of link.
constexpr int kFailedCode = -1;
// Given when a key or id is empty, which is tested before the chosen outcome: an empty key fails
// with -2 even where the controls say Success. The other failures here carry -1.
constexpr int kMissingKeyCode = -2;
constexpr const char* kPackageName = "org.cribsheet.desktop";

// Where a scheduled piece of work runs: one of the service threads, or the frame thread (the
// drawn advertisement's Present).
enum class Lane : uint8_t { Ads, Accounts, Activity, Frame };

const char* OutcomeName(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Reward: return "reward";
    case AdOutcome::Skip: return "skip";
    case AdOutcome::Fail: return "fail";
    case AdOutcome::Close: return "close";
    case AdOutcome::None: return "none";
  }
  return "?";
}

class LocalAppContext final : public AppContext {
 public:
  [[nodiscard]] std::string packageName() const override { return kPackageName; }
};

class HostCore;

// What the drawn advertisements and the exit dialog's answer hold of the services: it expires
// when they go, and then their reports do nothing.
struct CoreLink {
  // Use it only while holding the shared_ptr that locking the weak link gave; HostCore drops its
  // own reference in StopThreads, before its members go.
  HostCore* core;
};

// One advertisement drawn by the game's view, from its request to its end. Frame thread only.
class DrawnAd final : public AdShow {
 public:
  DrawnAd(std::weak_ptr<CoreLink> link, AdKind kind, int64_t placement)
      : link_(std::move(link)), kind_(kind), placement_(placement) {}

  [[nodiscard]] AdKind kind() const override { return kind_; }
  [[nodiscard]] int64_t placement() const override { return placement_; }
  void Clicked() override;
  void Watched() override;
  void Skipped() override;
  void Closed() override;

  std::shared_ptr<VideoAdListener> video;                // a rewarded video's
  std::shared_ptr<InterstitialAdListener> interstitial;  // an interstitial's
  // Set just before the view gets the advertisement; until then Report ignores whatever comes in.
  bool presented = false;
  // Set by the first Watched, so that the reward is given once, and a later skip counts as a plain
  // close.
  bool watched = false;
  bool ended = false;
  int64_t lastDue = 0;  // the frame its latest scheduled events are due at

 private:
  // Private, yet HostCore::Report takes it as a parameter; the friend declaration below is what
  // allows that.
  enum class Report : uint8_t { Clicked, Watched, Skipped, Closed };
  void Send(Report report);

  std::weak_ptr<CoreLink> link_;
  AdKind kind_;
  int64_t placement_;

  friend class HostCore;
};

// Holds no state of its own. Each call is made on the frame thread or put off to it, and HostCore
// does the work.
class LocalAdService final : public AdService {
 public:
  explicit LocalAdService(HostCore& core) : core_(core) {}
  void Initialise(AppContext& context, const std::string& appKey, std::shared_ptr<AdInitListener> listener) override;
  void ShowRewardedVideo(int64_t placement, std::shared_ptr<VideoAdListener> listener) override;
  void ShowInterstitial(int64_t placement, std::shared_ptr<InterstitialAdListener> listener) override;

 private:
  HostCore& core_;
};

class LocalAccountService final : public AccountService {
 public:
  explicit LocalAccountService(HostCore& core) : core_(core) {}
  void Initialise(HostActivity& activity, const std::string& appKey, const std::string& cpId,
                  std::shared_ptr<AccountInitListener> listener) override;
  void Login(HostActivity& activity, std::shared_ptr<LoginListener> listener) override;
  void RegisterAccountWatcher(std::shared_ptr<AccountListener> listener) override;
  void ShowExitDialog(HostActivity& activity, std::shared_ptr<ExitListener> listener) override;
  void EndGameProcess(HostActivity& activity) override;

 private:
  HostCore& core_;
};

class LocalActivity final : public HostActivity {
 public:
  explicit LocalActivity(HostCore& core) : core_(core) {}
  [[nodiscard]] AppContext& applicationContext() override { return context_; }
  void RunOnUiThread(std::function<void()> work) override;
  [[nodiscard]] bool IsPermissionGranted(std::string_view permission) const override;
  void RequestPermissions(const std::vector<std::string>& permissions) override;

 private:
  HostCore& core_;
  LocalAppContext context_;
};

// The state behind the three services. Apart from what the two mutexes guard, its members have no
// lock and belong to the frame thread, so a new entry point must either run there or go through
// DeferOffFrameThread.
class HostCore {
 public:
  explicit HostCore(LocalHostOptions options) : options_(std::move(options)) {}
  // When LocalHost's destructor has run StopThreads already, this is the second time, so each step
  // in it must bear repeating.
  ~HostCore() { StopThreads(); }
  HostCore(const HostCore&) = delete;
  HostCore& operator=(const HostCore&) = delete;

  // Each thread finishes the listener call it is in; what was still queued is dropped. The
  // drawn advertisements and the dialog's answer see the services gone from here on.
  void StopThreads() {
    link_.reset();
    adThread_.Stop();
    accountThread_.Stop();
    activityThread_.Stop();
  }

  // Off the frame thread, keeps `call` for the start of the next frame and answers true.
  bool DeferOffFrameThread(const char* what, Task call) {
    // On the frame thread nothing is kept, and the caller must make the call itself. Calls from
    // one service thread keep their order, since they join the end of one list.
    if (std::this_thread::get_id() == frameThread_) return false;
    Log::Warning("host: {} was called off the frame thread; it is made at the start of the next frame", what);
    std::lock_guard lock(inboxMutex_);
    deferredCalls_.push_back(std::move(call));
    return true;
  }

  // Hands `tasks` to their lane with a delay (see LocalHost.h), not before `after` (the frame
  // earlier events they must follow are due at). Answers the frame they are due at, the current
  // one when they were handed over at once.
  int64_t Deliver(Lane lane, std::vector<Task> tasks, int delay, int64_t after = 0) {
    // From here -1 means hand over and wait until the calls have run, 0 means hand over without
    // waiting, and 1 or more is a number of frames. A value of -5 counts as -1.
    delay = std::max(delay, -1);
    int64_t due = 0;
    // At frame 10 a delay of 3 gives 13. If the delay is then set to 0 and a follow-up comes at
    // frame 11 with after = 13, it is also due at 13, behind the earlier events, instead of
    // overtaking them at once.
    if (delay >= 1)
      due = std::max(frame_ + delay, after);
    else if (after > frame_)
      due = after;
    if (due > frame_) {
      // A multimap keeps entries of equal key in the order they were inserted, so events due at
      // the same frame are still heard in sequence.
      for (Task& task : tasks) schedule_.emplace(due, Scheduled{lane, std::move(task)});
      return due;
    }
    // The frame lane has no thread: its work runs inside this call, so a view's Present may be
    // entered before the game's request has returned.
    if (lane == Lane::Frame) {
      for (Task& task : tasks) task();
      return frame_;
    }
    ServiceThread& thread = Thread(lane);
    const uint64_t ticket = thread.Post(std::move(tasks));
    // The frame thread stands still here until the listener has answered. A listener that waits
    // for the frame thread in turn would lock both up.
    if (delay < 0) thread.WaitFor(ticket);
    return frame_;
  }

  // Runs one frame's worth of work in a fixed order: calls put off from other threads, then the
  // due listener events, then the due presentations. The frame number goes up first, so a call put
  // off during frame 10 counts its delay from 11.
  void BeginFrame() {
    ++frame_;
    std::vector<Task> calls;
    std::vector<Task> uiWork;
    {
      // The lists are taken out under the lock and run after it is released. A call may wait for a
      // listener that itself needs this mutex to put off a call of its own, and holding it would
      // deadlock.
      std::lock_guard lock(inboxMutex_);
      calls.swap(deferredCalls_);
      uiWork.swap(uiWork_);
    }
    for (Task& call : calls) call();

    // Indexed by the value of Lane, so the array must have room for each enumerator.
    std::vector<Task> lanes[4];
    // Takes everything due at this frame or earlier, in due order.
    auto end = schedule_.upper_bound(frame_);
    for (auto it = schedule_.begin(); it != end; ++it)
      lanes[static_cast<int>(it->second.lane)].push_back(std::move(it->second.task));
    // The schedule is cleared of these before any of them runs, since a presentation below may
    // schedule new events.
    schedule_.erase(schedule_.begin(), end);
    std::vector<Task>& activityLane = lanes[static_cast<int>(Lane::Activity)];
    // Interface work goes behind the activity events that were already due.
    for (Task& work : uiWork) activityLane.push_back(std::move(work));

    // Only the thread lanes have tickets. This fits because Frame is the last value of Lane; a new
    // thread lane must go before it and enlarge this array.
    uint64_t tickets[3] = {};
    for (Lane lane : {Lane::Ads, Lane::Accounts, Lane::Activity}) {
      std::vector<Task>& tasks = lanes[static_cast<int>(lane)];
      if (!tasks.empty()) tickets[static_cast<int>(lane)] = Thread(lane).Post(std::move(tasks));
    }
    // All the lanes are posted before the first wait, so they may run side by side. In lockstep
    // the frame goes on only when this batch has finished, which makes the frame in which a
    // listener hears something repeatable.
    if (options_.lockstep)
      for (Lane lane : {Lane::Ads, Lane::Accounts, Lane::Activity}) Thread(lane).WaitFor(tickets[static_cast<int>(lane)]);
    // Back on the frame thread: the drawn advertisements that are due are presented.
    for (Task& task : lanes[static_cast<int>(Lane::Frame)]) task();
  }

  // ---- advertising ----

  void AdInitialise(const std::string& appKey, std::shared_ptr<AdInitListener> listener) {
    if (!listener) listener = std::make_shared<AdInitListener>();
    Log::Info("ads: initialising");  // never the key
    Task answer;
    if (appKey.empty())
      answer = [listener] { listener->OnFailure(kMissingKeyCode, "the app key is empty"); };
    else if (adControls_.initOutcome == ServiceOutcome::Success)
      answer = [listener] { listener->OnSuccess(); };
    else
      answer = [listener] { listener->OnFailure(kFailedCode, "the advertising service did not start"); };
    Deliver(Lane::Ads, Tasks(std::move(answer)), adControls_.delayFrames);
  }

  void ShowRewardedVideo(int64_t placement, std::shared_ptr<VideoAdListener> listener) {
    if (!listener) listener = std::make_shared<VideoAdListener>();
    CountRequest(placement);
    // A preset outcome wins over the view, so scripted runs never wait for a player. With no view
    // attached, the controls' outcome is used whether or not it was set.
    if (!adControls_.outcomeSet && adView_) {
      auto ad = std::make_shared<DrawnAd>(link_, AdKind::RewardedVideo, placement);
      ad->video = std::move(listener);
      Draw(ad, "rewarded video");
      return;
    }
    const AdOutcome outcome = adControls_.outcome;
    Log::Info("ads: rewarded video for placement {} ({})", placement, OutcomeName(outcome));
    std::vector<Task> events;
    // Each task holds its own copy of the shared_ptr, which keeps the listener alive until its
    // last event has run. The call through the member pointer is still virtual and reaches the
    // game's override.
    auto add = [&](void (VideoAdListener::*event)()) { events.emplace_back([listener, event] { ((*listener).*event)(); }); };
    switch (outcome) {
      case AdOutcome::Reward:
        add(&VideoAdListener::OnShown);
        add(&VideoAdListener::OnCompleted);
        add(&VideoAdListener::OnReward);
        add(&VideoAdListener::OnClosed);
        break;
      case AdOutcome::Skip:
        add(&VideoAdListener::OnShown);
        add(&VideoAdListener::OnSkipClicked);
        add(&VideoAdListener::OnClosed);
        break;
      case AdOutcome::Close:
        add(&VideoAdListener::OnShown);
        add(&VideoAdListener::OnClosed);
        break;
      case AdOutcome::Fail:
        events.emplace_back([listener] { listener->OnShowFailed(kFailedCode, "no advertisement to show"); });
        break;
      // The list stays empty and the listener hears nothing at all, not even a close, as with a
      // service that never answers.
      case AdOutcome::None: break;
    }
    Deliver(Lane::Ads, std::move(events), adControls_.delayFrames);
  }

  void ShowInterstitial(int64_t placement, std::shared_ptr<InterstitialAdListener> listener) {
    if (!listener) listener = std::make_shared<InterstitialAdListener>();
    CountRequest(placement);
    if (!adControls_.outcomeSet && adView_) {
      auto ad = std::make_shared<DrawnAd>(link_, AdKind::Interstitial, placement);
      ad->interstitial = std::move(listener);
      Draw(ad, "interstitial");
      return;
    }
    const AdOutcome outcome = adControls_.outcome;
    Log::Info("ads: interstitial for placement {} ({})", placement, OutcomeName(outcome));
    std::vector<Task> events;
    switch (outcome) {
      // An interstitial has no reward or skip to tell of, so these three outcomes all come out as
      // shown, then closed.
      case AdOutcome::Reward:
      case AdOutcome::Skip:
      case AdOutcome::Close:
        events.emplace_back([listener] { listener->OnShown(); });
        events.emplace_back([listener] { listener->OnClosed(); });
        break;
      case AdOutcome::Fail:
        events.emplace_back([listener] { listener->OnShowFailed(kFailedCode, "no advertisement to show"); });
        break;
      case AdOutcome::None: break;
    }
    Deliver(Lane::Ads, std::move(events), adControls_.delayFrames);
  }

  // Turns what the player did into listener events, queued behind the advertisement's earlier ones
  // by way of lastDue. With a delay of 5, Watched at frame 100 puts the reward at 105, and Closed
  // at 103 puts the close at 108; had the delay dropped to 0 in between, the close would still
  // wait for 105.
  void Report(DrawnAd& ad, DrawnAd::Report report) {
    if (ad.ended || !ad.presented) return;
    const bool video = ad.kind() == AdKind::RewardedVideo;
    std::vector<Task> events;
    switch (report) {
      case DrawnAd::Report::Clicked:
        events.push_back(Event(ad, &VideoAdListener::OnClicked, &InterstitialAdListener::OnClicked));
        break;
      case DrawnAd::Report::Watched:
        // A second Watched would otherwise pay the reward twice.
        if (ad.watched) return;
        ad.watched = true;
        if (!video) return;  // an interstitial has nothing to report for it
        events.push_back(Event(ad, &VideoAdListener::OnCompleted, nullptr));
        events.push_back(Event(ad, &VideoAdListener::OnReward, nullptr));
        break;
      case DrawnAd::Report::Skipped:
        // A skip after the reward, or of an interstitial, is a close.
        if (video && !ad.watched) events.push_back(Event(ad, &VideoAdListener::OnSkipClicked, nullptr));
        events.push_back(Event(ad, &VideoAdListener::OnClosed, &InterstitialAdListener::OnClosed));
        End(ad);
        break;
      case DrawnAd::Report::Closed:
        events.push_back(Event(ad, &VideoAdListener::OnClosed, &InterstitialAdListener::OnClosed));
        // The slot is free from now on, though the close may be heard frames later: the next
        // request is accepted at once.
        End(ad);
        break;
    }
    ad.lastDue = Deliver(Lane::Ads, std::move(events), adControls_.delayFrames, ad.lastDue);
  }

  // ---- account service ----

  void AccountInitialise(const std::string& appKey, const std::string& cpId, std::shared_ptr<AccountInitListener> listener) {
    if (!listener) listener = std::make_shared<AccountInitListener>();
    // Counts the calls, whatever their outcome.
    ++accountControls_.initCount;
    Log::Info("account: initialising");  // never the key or the id
    Task answer;
    if (appKey.empty() || cpId.empty())
      answer = [listener] { listener->OnFailure(kMissingKeyCode, "the app key or the id is empty"); };
    else if (accountControls_.initOutcome == ServiceOutcome::Success)
      answer = [listener] { listener->OnSuccess(); };
    else
      answer = [listener] { listener->OnFailure(kFailedCode, "the account service did not start"); };
    // Initialisation shares the login's delay, so with an unchanged setting a login made right
    // after it is answered after it.
    Deliver(Lane::Accounts, Tasks(std::move(answer)), accountControls_.loginDelayFrames);
  }

  void Login(std::shared_ptr<LoginListener> listener) {
    if (!listener) listener = std::make_shared<LoginListener>();
    ++accountControls_.loginCount;
    Task answer;
    if (accountControls_.loginOutcome == ServiceOutcome::Success) {
      // The name is copied at the time of the request; changing it in the controls while the
      // answer waits does not alter that answer.
      UserRecord user{accountControls_.displayName};
      Log::Info("account: logging in as '{}'", Printable(user.displayName));
      answer = [listener, user = std::move(user)] { listener->OnSuccess(user); };
    } else {
      Log::Info("account: logging in (it fails)");
      answer = [listener] { listener->OnFailure(kFailedCode, "login failed"); };
    }
    Deliver(Lane::Accounts, Tasks(std::move(answer)), accountControls_.loginDelayFrames);
  }

  void RegisterAccountWatcher(std::shared_ptr<AccountListener> listener) {
    if (!listener) {
      Log::Warning("account: an empty account watcher was not registered");
      return;
    }
    // Registering the same object again leaves it listed once, so it hears each change once.
    // Nothing takes a watcher off the list, which keeps it alive as long as the host.
    if (std::find(watchers_.begin(), watchers_.end(), listener) != watchers_.end()) return;
    watchers_.push_back(std::move(listener));
  }

  void RaiseAccountChanged() {
    const UserRecord user{accountControls_.displayName};
    Log::Info("account: the account changed to '{}' ({} watcher(s))", Printable(user.displayName), watchers_.size());
    std::vector<Task> events;
    events.reserve(watchers_.size());
    // The list is fixed here: a watcher registered between this and the next frame does not hear
    // of this change.
    for (const auto& watcher : watchers_) events.emplace_back([watcher, user] { watcher->OnAccountChanged(user); });
    // Always the next frame, whatever the login delay is: raised at frame 10, it is heard at 11.
    Deliver(Lane::Accounts, std::move(events), 1);
  }

  void RaiseLogout() {
    Log::Info("account: logged out ({} watcher(s))", watchers_.size());
    std::vector<Task> events;
    events.reserve(watchers_.size());
    for (const auto& watcher : watchers_) events.emplace_back([watcher] { watcher->OnLoggedOut(); });
    Deliver(Lane::Accounts, std::move(events), 1);
  }

  void ShowExitDialog(std::shared_ptr<ExitListener> listener) {
    if (!listener) listener = std::make_shared<ExitListener>();
    // Added before the test below, so a second request while the dialog is up shares it, and one
    // confirmation tells both listeners.
    exitListeners_.push_back(std::move(listener));
    if (exitShown_) {
      Log::Info("account: the exit dialog is already showing");
      return;
    }
    exitShown_ = true;
    // Marks the answers of this dialog. If dialog 1 was answered from elsewhere and dialog 2 is
    // up, a late answer from the first still carries 1 and is dropped.
    ++exitGeneration_;
    Log::Info("account: the exit dialog shows");
    // Without a view the dialog still counts as showing, until AnswerExitDialog is called or
    // SetViews brings a view to draw it.
    if (dialogView_) dialogView_->ShowExitDialog(ExitAnswer());
  }

  bool AnswerExitDialog(bool confirmed) {
    if (!exitShown_) return false;
    // Cleared before the view is told to hide, so a view that answers while hiding finds no dialog
    // open and changes nothing.
    exitShown_ = false;
    std::vector<std::shared_ptr<ExitListener>> listeners;
    listeners.swap(exitListeners_);
    Log::Info("account: the exit dialog was {}", confirmed ? "confirmed" : "dismissed");
    if (dialogView_) dialogView_->HideExitDialog();
    // The listeners go out of scope here unheard, as the interface has no event for a dismissal.
    if (!confirmed) return true;
    std::vector<Task> events;
    events.reserve(listeners.size());
    for (auto& listener : listeners) events.emplace_back([listener = std::move(listener)] { listener->OnExitConfirmed(); });
    Deliver(Lane::Accounts, std::move(events), 1);
    return true;
  }

  void EndGameProcess() {
    if (!options_.endProcess) {
      Log::Warning("account: the game's process was asked to end, and nothing ends it");
      return;
    }
    Log::Info("account: ending the game's process");
    options_.endProcess();
  }

  // ---- host activity ----

  void RunOnUiThread(std::function<void()> work) {
    // Running an empty std::function would throw on the activity thread.
    if (!work) return;
    // Outside lockstep the work goes straight to its thread, from whichever thread called. In
    // lockstep it waits for BeginFrame, which also waits for it to finish.
    if (!options_.lockstep) {
      (void)activityThread_.Post(std::move(work));  // no wait: the ticket is not needed
      return;
    }
    std::lock_guard lock(inboxMutex_);
    uiWork_.push_back(std::move(work));
  }

  [[nodiscard]] bool IsPermissionGranted(std::string_view permission) const {
    // The answer may be asked for on a service thread while the frame thread is granting
    // permissions.
    std::lock_guard lock(permissionMutex_);
    return granted_.find(permission) != granted_.end();
  }

  void RequestPermissions(const std::vector<std::string>& permissions) {
    // Counts requests, not permissions: one call naming three adds 1.
    ++accountControls_.permissionRequests;
    Log::Info("activity: {} permission(s) requested, and granted", permissions.size());
    std::lock_guard lock(permissionMutex_);
    // Everything asked for is granted on the spot, and a permission granted before stays as it is.
    granted_.insert(permissions.begin(), permissions.end());
  }

  // ---- the views ----

  void SetViews(AdView* adView, DialogView* dialogView) {
    if (adView != adView_) {
      AdView* previous = adView_;
      // Switched before anything else, so that work started by the steps below already meets the
      // new view.
      adView_ = adView;
      // An advertisement still waiting for its frame is left alone; Present looks up the view when
      // it is due and uses the new one. One already on screen cannot move over, so it is closed.
      if (currentAd_ && currentAd_->presented) {
        // Keeps the advertisement alive through the close: Dismiss may drop the old view's
        // reference, and End drops currentAd_.
        std::shared_ptr<DrawnAd> ad = currentAd_;
        if (previous && adView) previous->Dismiss();  // a view taken away (null) may be going
        Log::Info("ads: the advertisement's view changed; the advertisement closes");
        CloseWithoutReport(*ad);
      }
    }
    if (dialogView != dialogView_) {
      DialogView* previous = dialogView_;
      dialogView_ = dialogView;
      if (exitShown_) {
        if (previous && dialogView) previous->HideExitDialog();
        // An open dialog, unlike an advertisement, moves to the new view. Both views then hold
        // answers of the same generation; the first to come counts, because it clears exitShown_.
        if (dialogView) dialogView->ShowExitDialog(ExitAnswer());
      }
    }
  }

  // False while an advertisement waits for its due frame, although a new request is refused by
  // then.
  [[nodiscard]] bool adShowing() const { return currentAd_ && currentAd_->presented && !currentAd_->ended; }
  [[nodiscard]] bool exitDialogShown() const { return exitShown_; }
  [[nodiscard]] int64_t frame() const { return frame_; }

  void Install() { HostServices::Install(&ads_, &accounts_, &activity_); }
  void Uninstall() {
    // Only pointers that are still this host's are cleared. If host B was installed over host A,
    // the end of A leaves B's services in place.
    if (HostServices::ads() != &ads_ && HostServices::accounts() != &accounts_ && HostServices::activity() != &activity_) return;
    HostServices::Install(HostServices::ads() == &ads_ ? nullptr : HostServices::ads(),
                          HostServices::accounts() == &accounts_ ? nullptr : HostServices::accounts(),
                          HostServices::activity() == &activity_ ? nullptr : HostServices::activity());
  }

  // The services only store the reference at this point, so it does not matter that the members
  // below are not constructed yet.
  LocalAdService ads_{*this};
  LocalAccountService accounts_{*this};
  LocalActivity activity_{*this};
  LocalAdControls adControls_;
  LocalAccountControls accountControls_;

 private:
  struct Scheduled {
    Lane lane;
    Task task;
  };

  // Filled with push_back because a braced list would copy the task instead of moving it.
  static std::vector<Task> Tasks(Task task) {
    std::vector<Task> tasks;
    tasks.push_back(std::move(task));
    return tasks;
  }

  // Callers deal with Lane::Frame before they come here; it has no thread, and passing it would
  // land its work on the activity thread.
  ServiceThread& Thread(Lane lane) {
    switch (lane) {
      case Lane::Ads: return adThread_;
      case Lane::Accounts: return accountThread_;
      case Lane::Activity:
      case Lane::Frame: break;
    }
    return activityThread_;
  }

  void CountRequest(int64_t placement) {
    ++adControls_.requestCount;
    adControls_.lastPlacement = placement;
  }

  // One listener event of a drawn advertisement, whichever kind it is (null: the kind has none).
  static Task Event(const DrawnAd& ad, void (VideoAdListener::*video)(), void (InterstitialAdListener::*interstitial)()) {
    // One of the two listeners is set, according to the kind. The null result at the end must
    // never be queued, so callers pass a null method only after ruling out the kind that lacks it.
    if (ad.video && video) return [listener = ad.video, video] { ((*listener).*video)(); };
    if (ad.interstitial && interstitial) return [listener = ad.interstitial, interstitial] { ((*listener).*interstitial)(); };
    return nullptr;
  }

  // A request the player decides: shown at its due frame, then the view presents it.
  void Draw(const std::shared_ptr<DrawnAd>& ad, const char* what) {
    // Only one drawn advertisement exists at a time, counted from its request and not from its
    // appearance. The refused one hears show failed and nothing else.
    if (currentAd_) {
      Log::Info("ads: {} for placement {} refused: an advertisement is already showing", what, ad->placement());
      Task failed;
      if (ad->video)
        failed = [listener = ad->video] { listener->OnShowFailed(kFailedCode, "an advertisement is already showing"); };
      else
        failed = [listener = ad->interstitial] { listener->OnShowFailed(kFailedCode, "an advertisement is already showing"); };
      Deliver(Lane::Ads, Tasks(std::move(failed)), adControls_.delayFrames);
      return;
    }
    Log::Info("ads: {} for placement {} (the player decides)", what, ad->placement());
    // Set before anything is delivered: with no delay, Present runs below, and a view that closes
    // the advertisement straight away must find it here to be cleared.
    currentAd_ = ad;
    const int delay = adControls_.delayFrames;
    ad->lastDue = Deliver(Lane::Ads, Tasks(Event(*ad, &VideoAdListener::OnShown, &InterstitialAdListener::OnShown)), delay);
    // Requested at frame 40 with a delay of 2, both the shown event and this are due at 42, where
    // BeginFrame posts the event before it runs the frame lane.
    Deliver(Lane::Frame, Tasks([this, ad] { Present(ad); }), delay, ad->lastDue);
  }

  void Present(const std::shared_ptr<DrawnAd>& ad) {
    if (ad->ended) return;
    // The view was there at the request but may have been taken away during the delay. The
    // listener has been sent shown, so it must still get its close.
    if (!adView_) {
      Log::Info("ads: no view draws the advertisement; it closes");
      CloseWithoutReport(*ad);
      return;
    }
    // Set before the call, since a view may report from inside Present and the report would
    // otherwise be ignored.
    ad->presented = true;
    adView_->Present(ad);
  }

  // Ends an advertisement the view did not end: its listener hears closed.
  void CloseWithoutReport(DrawnAd& ad) {
    // Ended first, so a late report from the old view cannot produce a second close. The close
    // itself still queues behind a reward that is not yet due.
    End(ad);
    ad.lastDue = Deliver(Lane::Ads, Tasks(Event(ad, &VideoAdListener::OnClosed, &InterstitialAdListener::OnClosed)),
                         adControls_.delayFrames, ad.lastDue);
  }

  void End(DrawnAd& ad) {
    ad.ended = true;
    // Lets go of the advertisement, which may have been its last owner here; callers that use it
    // afterwards need a reference of their own.
    if (currentAd_.get() == &ad) currentAd_.reset();
  }

  std::function<void(bool)> ExitAnswer() {
    // Holds the link weakly and the generation by value, so a view may keep the answer as long as
    // it likes without keeping the host alive.
    return [link = std::weak_ptr<CoreLink>(link_), generation = exitGeneration_](bool confirmed) {
      const std::shared_ptr<CoreLink> alive = link.lock();
      if (!alive) return;
      HostCore& core = *alive->core;
      // An answer to a dialog that was answered already (from the console, say) does nothing.
      if (core.exitShown_ && core.exitGeneration_ == generation) (void)core.AnswerExitDialog(confirmed);
    };
  }

  const LocalHostOptions options_;
  // The thread that constructs the host is taken as the frame thread for good, so the host must be
  // made on the thread that will call BeginFrame.
  const std::thread::id frameThread_ = std::this_thread::get_id();
  std::shared_ptr<CoreLink> link_ = std::make_shared<CoreLink>(CoreLink{this});

  int64_t frame_ = 0;
  std::multimap<int64_t, Scheduled> schedule_;  // by due frame, in the order they were scheduled

  AdView* adView_ = nullptr;
  DialogView* dialogView_ = nullptr;
  std::shared_ptr<DrawnAd> currentAd_;  // the drawn advertisement that is due or on screen

  std::vector<std::shared_ptr<AccountListener>> watchers_;
  bool exitShown_ = false;
  uint64_t exitGeneration_ = 0;
  std::vector<std::shared_ptr<ExitListener>> exitListeners_;

  // Filled from any thread, emptied by BeginFrame.
  std::mutex inboxMutex_;
  std::vector<Task> deferredCalls_;
  std::vector<Task> uiWork_;  // lockstep's RunOnUiThread

  mutable std::mutex permissionMutex_;
  // The transparent comparison lets a string_view be looked up without building a std::string.
  std::set<std::string, std::less<>> granted_;

  // Last, so that they stop before anything their listeners' calls may reach goes.
  ServiceThread adThread_{"ads"};
  ServiceThread accountThread_{"account"};
  ServiceThread activityThread_{"activity"};
};

void DrawnAd::Clicked() { Send(Report::Clicked); }
void DrawnAd::Watched() { Send(Report::Watched); }
void DrawnAd::Skipped() { Send(Report::Skipped); }
void DrawnAd::Closed() { Send(Report::Closed); }
// Defined after HostCore because it needs the full class. The locked link is held until Report
// returns.
void DrawnAd::Send(Report report) {
  if (const std::shared_ptr<CoreLink> alive = link_.lock()) alive->core->Report(*this, report);
}

// The services' calls: each is made on the frame thread (HostCore::DeferOffFrameThread).

void LocalAdService::Initialise(AppContext& /*context*/, const std::string& appKey, std::shared_ptr<AdInitListener> listener) {
  // The key and the listener are copied, because the caller's reference is gone by the next frame.
  // The listener may be moved only further down: this lambda is built even when the call is not
  // put off. Capturing the core by reference is enough, as the waiting calls are stored inside it.
  if (core_.DeferOffFrameThread("AdService::Initialise",
                                [&core = core_, appKey, listener] { core.AdInitialise(appKey, listener); }))
    return;
  core_.AdInitialise(appKey, std::move(listener));
}

void LocalAdService::ShowRewardedVideo(int64_t placement, std::shared_ptr<VideoAdListener> listener) {
  if (core_.DeferOffFrameThread("AdService::ShowRewardedVideo",
                                [&core = core_, placement, listener] { core.ShowRewardedVideo(placement, listener); }))
    return;
  core_.ShowRewardedVideo(placement, std::move(listener));
}

void LocalAdService::ShowInterstitial(int64_t placement, std::shared_ptr<InterstitialAdListener> listener) {
  if (core_.DeferOffFrameThread("AdService::ShowInterstitial",
                                [&core = core_, placement, listener] { core.ShowInterstitial(placement, listener); }))
    return;
  core_.ShowInterstitial(placement, std::move(listener));
}

void LocalAccountService::Initialise(HostActivity& /*activity*/, const std::string& appKey, const std::string& cpId,
                                     std::shared_ptr<AccountInitListener> listener) {
  if (core_.DeferOffFrameThread("AccountService::Initialise",
                                [&core = core_, appKey, cpId, listener] { core.AccountInitialise(appKey, cpId, listener); }))
    return;
  core_.AccountInitialise(appKey, cpId, std::move(listener));
}

void LocalAccountService::Login(HostActivity& /*activity*/, std::shared_ptr<LoginListener> listener) {
  if (core_.DeferOffFrameThread("AccountService::Login", [&core = core_, listener] { core.Login(listener); })) return;
  core_.Login(std::move(listener));
}

void LocalAccountService::RegisterAccountWatcher(std::shared_ptr<AccountListener> listener) {
  if (core_.DeferOffFrameThread("AccountService::RegisterAccountWatcher",
                                [&core = core_, listener] { core.RegisterAccountWatcher(listener); }))
    return;
  core_.RegisterAccountWatcher(std::move(listener));
}

void LocalAccountService::ShowExitDialog(HostActivity& /*activity*/, std::shared_ptr<ExitListener> listener) {
  if (core_.DeferOffFrameThread("AccountService::ShowExitDialog", [&core = core_, listener] { core.ShowExitDialog(listener); }))
    return;
  core_.ShowExitDialog(std::move(listener));
}

// Not put off to the next frame: the callback runs on the calling thread and must be fit for that.
void LocalAccountService::EndGameProcess(HostActivity& /*activity*/) { core_.EndGameProcess(); }

void LocalActivity::RunOnUiThread(std::function<void()> work) { core_.RunOnUiThread(std::move(work)); }

// Goes straight through from any thread, as the answer is needed at once and HostCore locks the
// set.
bool LocalActivity::IsPermissionGranted(std::string_view permission) const { return core_.IsPermissionGranted(permission); }

void LocalActivity::RequestPermissions(const std::vector<std::string>& permissions) {
  // The whole list is copied for the case that the call waits for the next frame.
  if (core_.DeferOffFrameThread("HostActivity::RequestPermissions",
                                [&core = core_, permissions] { core.RequestPermissions(permissions); }))
    return;
  core_.RequestPermissions(permissions);
}

}  // namespace

struct LocalHost::Impl {
  explicit Impl(LocalHostOptions options) : core(std::move(options)) {}
  HostCore core;
};

// Builds the services but does not publish them; the game finds them only after Install.
LocalHost::LocalHost(LocalHostOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

LocalHost::~LocalHost() {
  // The threads go first: a listener still running may be reading HostServices.
  impl_->core.StopThreads();
  // Withdrawn while the services still exist, so that HostServices never hands out pointers to
  // freed ones.
  impl_->core.Uninstall();
  impl_.reset();
}

void LocalHost::Install() { impl_->core.Install(); }
void LocalHost::BeginFrame() { impl_->core.BeginFrame(); }
AdService& LocalHost::ads() { return impl_->core.ads_; }
AccountService& LocalHost::accounts() { return impl_->core.accounts_; }
HostActivity& LocalHost::activity() { return impl_->core.activity_; }
// The live settings, not a copy: each request reads them when it is made, so a change affects
// later requests and leaves events already scheduled as they are.
LocalAdControls& LocalHost::adControls() { return impl_->core.adControls_; }
LocalAccountControls& LocalHost::accountControls() { return impl_->core.accountControls_; }
void LocalHost::SetViews(AdView* adView, DialogView* dialogView) { impl_->core.SetViews(adView, dialogView); }
void LocalHost::RaiseAccountChanged() { impl_->core.RaiseAccountChanged(); }
void LocalHost::RaiseLogout() { impl_->core.RaiseLogout(); }
// Answers for the player without a view; false means no dialog was open and nothing happened.
bool LocalHost::AnswerExitDialog(bool confirmed) { return impl_->core.AnswerExitDialog(confirmed); }
bool LocalHost::exitDialogShown() const { return impl_->core.exitDialogShown(); }
bool LocalHost::adShowing() const { return impl_->core.adShowing(); }
int64_t LocalHost::frame() const { return impl_->core.frame(); }

}  // namespace host
