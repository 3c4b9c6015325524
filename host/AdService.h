// AdService: what the game asks of the host platform's advertising service. The game makes a
// listener for each call; the service may call it on any thread of its own, never expecting
// the frame thread, and keeps it (shared) until it has nothing more to report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

class AppContext;

class AdInitListener {
 public:
  virtual ~AdInitListener() = default;
  virtual void OnSuccess() {}
  virtual void OnFailure(int /*code*/, const std::string& /*message*/) {}
};

// Events of one rewarded video, in the order the service reports them:
// watched to the end: shown, completed, reward, closed; skipped: shown, skip clicked, closed;
// closed early: shown, closed; failed: show failed. Clicked comes whenever the player clicks
// the advertisement. An event a listener does not handle does nothing.
class VideoAdListener {
 public:
  virtual ~VideoAdListener() = default;
  virtual void OnShown() {}
  virtual void OnShowFailed(int /*code*/, const std::string& /*message*/) {}
  virtual void OnClicked() {}
  virtual void OnClosed() {}
  virtual void OnCompleted() {}
  virtual void OnSkipClicked() {}
  virtual void OnReward() {}
};

class InterstitialAdListener {
 public:
  virtual ~InterstitialAdListener() = default;
  virtual void OnShown() {}
  virtual void OnShowFailed(int /*code*/, const std::string& /*message*/) {}
  virtual void OnClicked() {}
  virtual void OnClosed() {}
};

class AdService {
 public:
  virtual ~AdService() = default;
  // Frame thread. Each call answers through its own listener, later (or, if the service says
  // so, before the call returns).
  virtual void Initialise(AppContext& context, const std::string& appKey, std::shared_ptr<AdInitListener> listener) = 0;
  virtual void ShowRewardedVideo(int64_t placement, std::shared_ptr<VideoAdListener> listener) = 0;
  virtual void ShowInterstitial(int64_t placement, std::shared_ptr<InterstitialAdListener> listener) = 0;
};

}  // namespace host
