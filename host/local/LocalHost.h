// LocalHost: our own stand-ins for the host platform's advertising service, account service and
// host activity, for the desktop. Each answers on a worker thread of its own, in the order the
// real services do, after a delay counted in frames; the frame thread hands over the events due
// at the start of each frame (System::BeginFrame, step 1). In lockstep the frame waits until
// they are delivered, so that runs are deterministic.
//
// Threads. LocalHost is made on the frame thread, and everything here is called there, except
// HostActivity::RunOnUiThread, applicationContext and IsPermissionGranted (any thread) and
// AccountService::EndGameProcess (runs options.endProcess on the thread that calls it). A
// service call the interfaces keep to the frame thread that comes from another thread (a
// listener asking for the next advertisement on the service's thread, say) is not made there:
// it is logged and made at the start of the next frame, on the frame thread. The controls are
// read and written on the frame thread only.
//
// Delays. A request made during frame N (frame() == N) with a delay d:
//   d >= 1: its events are handed to the service's thread at the start of frame N + d;
//   d = 0:  handed over in the request call itself, without waiting;
//   d = -1: handed over in the request call, which returns once they are delivered (on the
//           service's thread). A smaller delay counts as -1. Such a request made while the caller
//           holds a lock that a listener takes deadlocks: the listener waits for the lock, the
//           caller for the listener.
// The events of one drawn advertisement never overtake each other, even when the delay changes
// while it is on screen: an event waits for the ones before it that are still due.
// Account watchers, the exit dialog's confirmation and, in lockstep, RunOnUiThread's work are
// handed over at the start of the next frame whatever the delays say. Listener events may post
// work to the frame-thread queue: BeginFrame never runs while that queue's lock is held, so
// the lockstep wait is safe.
#pragma once

#include "engine/core/System.h"
#include "host/AccountService.h"
#include "host/AdService.h"
#include "host/HostActivity.h"
#include "host/HostViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host {

// What a rewarded video does when the console decides it (AdService.outcome):
// Reward: shown, completed, reward, closed; Skip: shown, skip clicked, closed; Close: shown,
// closed; Fail: show failed (-1, a message); None: nothing at all. An interstitial: shown,
// closed (Reward, Skip and Close alike); Fail: show failed; None: nothing.
enum class AdOutcome : uint8_t { Reward, Skip, Fail, Close, None };
enum class ServiceOutcome : uint8_t { Success, Fail };

// The console's handles on the advertising service (frame thread).
struct LocalAdControls {
  // Until set from the console the player decides, through the drawn advertisement; the value
  // read is then the default, Reward. Once set, it decides every request without a drawing.
  AdOutcome outcome = AdOutcome::Reward;
  bool outcomeSet = false;
  // Frames from a request (or a report of the drawn advertisement) to its events: -1 answers
  // before the call returns, 0 right after it on the worker without the frame waiting. Also the
  // delay of an initialisation's answer.
  int delayFrames = 1;
  // An empty app key fails whatever this says (code -2); otherwise failure is (-1, a message).
  ServiceOutcome initOutcome = ServiceOutcome::Success;
  int requestCount = 0;  // rewarded videos and interstitials asked for, refused ones included
  int64_t lastPlacement = 0;
};

// The console's handles on the account service and the host activity (frame thread).
struct LocalAccountControls {
  // An empty app key or id fails whatever this says (code -2); otherwise failure is (-1, a message).
  ServiceOutcome initOutcome = ServiceOutcome::Success;
  ServiceOutcome loginOutcome = ServiceOutcome::Success;  // failure: (-1, a message)
  // Also the delay of an initialisation's answer; read as LocalAdControls::delayFrames is.
  int loginDelayFrames = 1;
  // The user a login, and an account change, report.
  std::string displayName = "考生";
  int initCount = 0;
  int loginCount = 0;
  // Runtime permission requests to the host activity. The local user grants whatever is asked:
  // a permission is granted once it has been requested.
  int permissionRequests = 0;
};

struct LocalHostOptions {
  // Deterministic runs (scripts, tests): the frame waits for each delivery. Otherwise the
  // frame hands the due events over and goes on.
  bool lockstep = true;
  // Ends the process (on the thread that calls EndGameProcess, the frame thread for the game):
  // the desktop ends its frame loop. Empty: the call is logged and does nothing.
  std::function<void()> endProcess;
};

class LocalHost : public engine::System {
 public:
  explicit LocalHost(LocalHostOptions options);
  // Stops the worker threads (each finishes the listener call it is in; events not yet
  // delivered are dropped), then uninstalls itself from HostServices where they point to it, so
  // that a listener still running never sees them change. Touches no view (they may be gone).
  ~LocalHost() override;
  LocalHost(const LocalHost&) = delete;
  LocalHost& operator=(const LocalHost&) = delete;

  // Points HostServices at these services (frame thread).
  void Install();

  // Step 1: delivers what is due at this frame; in lockstep, returns once it is delivered.
  void BeginFrame() override;

  [[nodiscard]] AdService& ads();
  [[nodiscard]] AccountService& accounts();
  [[nodiscard]] HostActivity& activity();
  [[nodiscard]] LocalAdControls& adControls();
  [[nodiscard]] LocalAccountControls& accountControls();

  // The game's drawings of the advertisement and of the exit dialog; null takes one away (a
  // view that is freed says so first). Without an ad view the player cannot decide, and a
  // request goes as `outcome` says.
  //
  // A drawn advertisement: at its due frame the service's thread delivers shown, then the frame
  // thread has the view Present it (in BeginFrame after the wait for d >= 1, in the request
  // call for d <= 0). The view's reports become events due as delayFrames says: Watched gives
  // completed and reward (a rewarded video; an interstitial gets nothing), Skipped gives skip
  // clicked and closed (closed alone after Watched, or for an interstitial), Closed gives closed,
  // Clicked gives clicked. Skipped and Closed end the show; reports after that, or after
  // LocalHost is gone, do nothing. While a drawn advertisement is due or on screen, another
  // request to draw one fails at once (show failed, -1). An advertisement whose view is taken
  // away (or that is due with no view) closes: its listener hears closed. A view replaced by
  // another one is told to Dismiss what it shows; a view taken away (null) is not called.
  //
  // The exit dialog is the service's own record: ShowExitDialog asks the dialog view (if any)
  // to show it, in the call; with no view it still shows, for the console to answer. Asked for
  // again while it shows, it stays one dialog and its answer goes to every listener that asked.
  // A view set while it shows is asked to show it too.
  void SetViews(AdView* adView, DialogView* dialogView);

  // The console's `host` commands. Account changes (the user named by displayName) and logouts
  // go to every registered watcher (each once, however often it was registered), on the account
  // service's thread, at the next frame.
  void RaiseAccountChanged();
  void RaiseLogout();
  // Answers the exit dialog that is showing, as its view's confirm or cancel would: hides the
  // view, and on confirm tells every listener that asked for the dialog (at the next frame, on
  // the account service's thread). False when none is showing.
  [[nodiscard]] bool AnswerExitDialog(bool confirmed);
  [[nodiscard]] bool exitDialogShown() const;
  // A drawn advertisement is on screen (from its Present to its end).
  [[nodiscard]] bool adShowing() const;
  // Frames counted so far (BeginFrame calls).
  [[nodiscard]] int64_t frame() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
