// ExitDialog: the dialog's panel, its two buttons and the one answer of each showing.
#include "game/hostlink/ExitDialog.h"

#include "engine/core/GameObject.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/hostlink/HostOverlay.h"

namespace game {
namespace {

// Above the advertisement (900), below the developer console (1000).
constexpr int kSortingOrder = 910;

hostui::Place At(engine::Vector2 position, engine::Vector2 size) {
  hostui::Place p;
  p.position = position;
  p.size = size;
  return p;
}

}  // namespace

void ExitDialog::Awake() {
  Build();
  if (!shown_) gameObject().SetActive(false);
}

void ExitDialog::Build() {
  if (built_) return;
  built_ = true;
  engine::GameObject& self = gameObject();
  hostui::ModalScreen(self, kSortingOrder, hostui::kShade);  // only the dialog's own buttons work while it shows

  engine::Transform& root = self.transform();
  engine::GameObject& panel = hostui::Part(root, "Panel", At({0, 0}, {900, 440}));
  // Opaque, unlike the game's panels: it may stand over the advertisement.
  hostui::Paint(panel, {hostui::kPanel.r, hostui::kPanel.g, hostui::kPanel.b, 1.0f}, "rounded").raycastTarget = true;
  hostui::Place title{{0, 1}, {1, 1}, {0.5f, 1}, {-60, 160}, {0, -40}};
  hostui::Write(hostui::Part(panel.transform(), "Title", title), "退出游戏？", 64, hostui::kTitle,
                engine::TextAnchor::MiddleCenter, true);
  hostui::Write(hostui::Part(panel.transform(), "Message", At({0, 10}, {800, 60})), "确定要离开考场吗？", 38, hostui::kBody);

  // 取消 on the left, 确定 on the right, in the menu's colours for staying and for leaving.
  hostui::AddButton(root, "Cancel", "取消", At({-190, -120}, {320, 100})).onClick.AddListener(*this, [this] { Answer(false); });
  hostui::AddButton(root, "Confirm", "确定", At({190, -120}, {320, 100}), hostui::Hex(0x3A2630E0))
      .onClick.AddListener(*this, [this] { Answer(true); });
}

void ExitDialog::ShowExitDialog(std::function<void(bool confirmed)> answer) {
  Build();
  answer_ = std::move(answer);
  shown_ = true;
  gameObject().SetActive(true);
  HoldInputOverlay(*this, isActiveAndEnabled());
}

void ExitDialog::HideExitDialog() {
  answer_ = nullptr;
  if (!shown_) return;
  shown_ = false;
  gameObject().SetActive(false);
  HoldInputOverlay(*this, false);
}

void ExitDialog::Answer(bool confirmed) {
  if (!shown_) return;
  // Hidden before the answer runs: the answer may show the dialog again.
  std::function<void(bool)> answer = std::move(answer_);
  HideExitDialog();
  if (answer) answer(confirmed);
}

void ExitDialog::OnEnable() {
  if (shown_) HoldInputOverlay(*this, true);
}

void ExitDialog::OnDisable() { HoldInputOverlay(*this, false); }

void ExitDialog::OnDestroy() {
  answer_ = nullptr;
  HoldInputOverlay(*this, false);
  if (auto onDestroyed = std::move(onDestroyed_)) onDestroyed();
}

void ExitDialog::Reflect(engine::TypeBuilder<ExitDialog>& t) { t.ReadOnly("shown", &ExitDialog::exitDialogShown); }

}  // namespace game
