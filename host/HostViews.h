// HostViews: how the local services show themselves to the player. The game draws them (an
// advertisement, the exit dialog) and tells the service what the player did. Frame thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace host {

enum class AdKind : uint8_t { RewardedVideo, Interstitial };

// One advertisement on screen. The view reports what the player does with it; the service turns
// that into the listener's events. Reports after the first ending one (Skipped, Closed) do nothing.
class AdShow {
 public:
  virtual ~AdShow() = default;
  [[nodiscard]] virtual AdKind kind() const = 0;
  [[nodiscard]] virtual int64_t placement() const = 0;
  // The player clicked the advertisement itself.
  virtual void Clicked() = 0;
  // The countdown ran out: the advertisement was watched to the end (completed, and for a
  // rewarded video the reward).
  virtual void Watched() = 0;
  // Skipped (a rewarded video, from its skip time on): the show ends without a reward.
  virtual void Skipped() = 0;
  // Closed by the player (after Watched, or earlier for an interstitial): the show ends.
  virtual void Closed() = 0;
};

class AdView {
 public:
  virtual ~AdView() = default;
  // Draws the advertisement full screen and takes the player's input until it calls Skipped or
  // Closed, or until Dismiss.
  virtual void Present(std::shared_ptr<AdShow> show) = 0;
  // Takes the advertisement off the screen without a report (the service ends it itself).
  virtual void Dismiss() = 0;
};

// The host's exit dialog ("退出游戏？" 确定/取消). The view calls `answer` once, true for confirm.
class DialogView {
 public:
  virtual ~DialogView() = default;
  virtual void ShowExitDialog(std::function<void(bool confirmed)> answer) = 0;
  virtual void HideExitDialog() = 0;
  [[nodiscard]] virtual bool exitDialogShown() const = 0;
};

}  // namespace host
