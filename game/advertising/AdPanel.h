// AdPanel: the advertisement the local advertising service shows, drawn full screen over
// everything (a canvas of its own, sortingOrder 900, a modal panel that takes every press): a
// stationery maker's advertisement with the word "广告", a countdown on unscaled time (the game
// may be frozen at time scale 0 meanwhile), and for a rewarded video a skip button "跳过" that
// works from `skipAfter` on. When the countdown runs out the panel reports Watched once and shows
// "关闭", which reports Closed. A click on the advertisement itself reports Clicked. While it
// shows it holds the input overlay. Its parts are children of its object: Picture, Skip, Close
// (see game/hostlink/HostOverlay.h for the paths).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/ReflectFwd.h"
#include "host/HostViews.h"

#include <functional>
#include <memory>
#include <utility>

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class AdPanel : public engine::Behaviour, public host::AdView {
 public:
  // Authored: the countdown's length and, for a rewarded video, the time skipping opens at
  // (unscaled seconds from the advertisement's first frame on screen).
  float duration = 5.0f;
  float skipAfter = 3.0f;

  // Shows `show`; one already showing is taken off first, without a report. A null show is
  // refused with a warning (nothing changes).
  void Present(std::shared_ptr<host::AdShow> show) override;
  // Takes the advertisement off without a report; nothing when none shows.
  void Dismiss() override;

  [[nodiscard]] bool shown() const { return show_ != nullptr; }
  // Unscaled seconds the advertisement has been on screen (0 when none shows).
  [[nodiscard]] float elapsed() const;
  // The skip button works now: a rewarded video from `skipAfter` on, until the countdown ends.
  [[nodiscard]] bool skippable() const;
  // The countdown has run out (Watched was reported) and the close button shows.
  [[nodiscard]] bool closable() const { return show_ && watched_; }

  // Called once, from OnDestroy: the overlay unlinks the view from its service.
  void SetOnDestroyed(std::function<void()> onDestroyed) { onDestroyed_ = std::move(onDestroyed); }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<AdPanel>& t);

 private:
  void Build();
  void Hide();
  void Refresh();
  void PressPicture();
  void PressSkip();
  void PressClose();

  std::shared_ptr<host::AdShow> show_;
  host::AdKind kind_ = host::AdKind::RewardedVideo;
  double elapsed_ = 0.0;
  bool watched_ = false;
  // The frame of Present went by before the advertisement was drawn: it is not counted.
  bool firstFrame_ = false;
  bool built_ = false;
  std::function<void()> onDestroyed_;

  engine::Ref<engine::GameObject> countdown_;
  engine::Ref<engine::ui::Text> countdownText_;
  engine::Ref<engine::ui::Button> skip_;
  engine::Ref<engine::ui::Text> skipText_;
  engine::Ref<engine::ui::Button> close_;
  engine::Ref<engine::GameObject> hint_;
  engine::Ref<engine::ui::Text> hintText_;
};

}  // namespace game
