// LocalHost: our own stand-ins for the host platform's advertising service, account service and
// host activity, for the desktop. Each answers on a worker thread of its own, in the order the
// real services do, after a delay counted in frames; the frame thread hands over the events due
// at the start of each frame (System::BeginFrame, step 1). In lockstep the frame waits until
// they are delivered, so that runs are deterministic.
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
// closed; Fail: show failed (-1, a message); None: nothing at all.
enum class AdOutcome : uint8_t { Reward, Skip, Fail, Close, None };
enum class ServiceOutcome : uint8_t { Success, Fail };

// The console's handles on the advertising service (frame thread).
struct LocalAdControls {
  // Until set from the console the player decides, through the drawn advertisement; the value
  // read is then the default, Reward. Once set, it decides every request without a drawing.
  AdOutcome outcome = AdOutcome::Reward;
  bool outcomeSet = false;
  // Frames from a request (or a report of the drawn advertisement) to its events: -1 answers
  // before the call returns, 0 right after it on the worker without the frame waiting.
  int delayFrames = 1;
  ServiceOutcome initOutcome = ServiceOutcome::Success;
  int requestCount = 0;  // rewarded videos and interstitials asked for
  int64_t lastPlacement = 0;
};

// The console's handles on the account service and the host activity (frame thread).
struct LocalAccountControls {
  ServiceOutcome initOutcome = ServiceOutcome::Success;
  ServiceOutcome loginOutcome = ServiceOutcome::Success;
  int loginDelayFrames = 1;  // also the delay of an initialisation's answer
  std::string displayName = "考生";
  int initCount = 0;
  int loginCount = 0;
  int permissionRequests = 0;  // runtime permission requests to the host activity
};

struct LocalHostOptions {
  // Deterministic runs (scripts, tests): the frame waits for each delivery. Otherwise the
  // frame hands the due events over and goes on.
  bool lockstep = true;
  // Ends the process (on the frame thread): the desktop ends its frame loop.
  std::function<void()> endProcess;
};

class LocalHost : public engine::System {
 public:
  explicit LocalHost(LocalHostOptions options);
  // Stops the worker threads (events not yet delivered are dropped) after uninstalling itself
  // from HostServices if it is what they point to. Touches no view.
  ~LocalHost() override;
  LocalHost(const LocalHost&) = delete;
  LocalHost& operator=(const LocalHost&) = delete;

  // Points HostServices at these services.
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
  void SetViews(AdView* adView, DialogView* dialogView);

  // The console's `host` commands. Account changes go to every registered watcher.
  void RaiseAccountChanged();
  void RaiseLogout();
  // Answers the exit dialog that is showing; false when none is.
  bool AnswerExitDialog(bool confirmed);
  [[nodiscard]] bool exitDialogShown() const;
  // An advertisement is on screen (between its shown and its end).
  [[nodiscard]] bool adShowing() const;
  // Frames counted so far (BeginFrame calls).
  [[nodiscard]] int64_t frame() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
