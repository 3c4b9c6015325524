// ExitDialog: the host's exit dialog as the player sees it, a centred modal panel "退出游戏？"
// over everything (a canvas of its own, sortingOrder 910, above the advertisement) with 确定
// (Confirm: answers true) and 取消 (Cancel: answers false). Each showing is answered at most once;
// the answer hides the dialog first. While it shows it holds the input overlay. Its buttons are
// children of its object (see game/hostlink/HostOverlay.h for the paths).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"
#include "host/HostViews.h"

#include <functional>
#include <utility>

namespace game {

class ExitDialog : public engine::Behaviour, public host::DialogView {
 public:
  // Shows the dialog. Shown already, the new answer takes the place of the old one, which is
  // dropped unanswered (as HideExitDialog drops it).
  void ShowExitDialog(std::function<void(bool confirmed)> answer) override;
  // Hides it without an answer; nothing when it is not shown.
  void HideExitDialog() override;
  [[nodiscard]] bool exitDialogShown() const override { return shown_; }

  // Called once, from OnDestroy: the overlay unlinks the view from its service.
  void SetOnDestroyed(std::function<void()> onDestroyed) { onDestroyed_ = std::move(onDestroyed); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<ExitDialog>& t);

 private:
  void Build();
  void Answer(bool confirmed);

  std::function<void(bool)> answer_;
  bool shown_ = false;
  bool built_ = false;
  std::function<void()> onDestroyed_;
};

}  // namespace game
