// AdListeners: the game's side of the advertising service's listeners. Each event runs the
// handler set for it, on the thread that delivers it (the service's); an event with no handler
// does nothing. Handlers are set on the frame thread before the listener is handed over.
#pragma once

#include "host/AdService.h"

#include <functional>
#include <string>

namespace game {

using AdFailureHandler = std::function<void(int code, const std::string& message)>;

class AdInitHandlers : public host::AdInitListener {
 public:
  std::function<void()> success;
  AdFailureHandler failure;

  void OnSuccess() override;
  void OnFailure(int code, const std::string& message) override;
};

class VideoAdHandlers : public host::VideoAdListener {
 public:
  std::function<void()> shown, clicked, closed, completed, skipClicked, reward;
  AdFailureHandler showFailed;

  void OnShown() override;
  void OnShowFailed(int code, const std::string& message) override;
  void OnClicked() override;
  void OnClosed() override;
  void OnCompleted() override;
  void OnSkipClicked() override;
  void OnReward() override;
};

class InterstitialAdHandlers : public host::InterstitialAdListener {
 public:
  std::function<void()> shown, clicked, closed;
  AdFailureHandler showFailed;

  void OnShown() override;
  void OnShowFailed(int code, const std::string& message) override;
  void OnClicked() override;
  void OnClosed() override;
};

}  // namespace game
