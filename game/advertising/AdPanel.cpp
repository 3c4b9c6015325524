// AdPanel: the advertisement's drawing (a pen maker's, 稳过文具), its countdown and its buttons.
#include "game/advertising/AdPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/hostlink/HostOverlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using hostui::Hex;
using hostui::ModalScreen;
using hostui::Paint;
using hostui::Part;
using hostui::Place;
using hostui::Write;

// Above the game's interface, below the exit dialog (910) and the developer console (1000).
constexpr int kSortingOrder = 900;
// Half a millisecond: frame steps that add up to a whole time reach it despite rounding.
constexpr double kTimeSlack = 5e-4;

constexpr Color kBackdrop = Hex(0x070A12FF);  // opaque: nothing of the game shows through
constexpr Color kBrandBlue = Hex(0x1C4E8AFF);
constexpr Color kBrandOrange = Hex(0xE8A33CFF);
constexpr Color kPaper = Hex(0xFBFAF5FF);
constexpr Color kInk = Hex(0x2B3142FF);
constexpr Color kStampRed = Hex(0xD2352BFF);
// The last two hex digits are the opacity: 0x26 is 38 of 255, about 15 percent, so what lies
// beneath shows through.
constexpr Color kPill = Hex(0xFFFFFF26);
constexpr Color kDark = Hex(0x1A1208FF);

// Sets position and size only; anchors and pivot keep the defaults of Place.
Place At(Vector2 position, Vector2 size) {
  Place p;
  p.position = position;
  p.size = size;
  return p;
}

// One pen standing upright: white barrel, coloured cap with its clip, dark grip and tip.
void DrawPen(engine::Transform& parent, const char* name, Vector2 position, Color cap) {
  GameObject& pen = Part(parent, name, At(position, {64, 560}));
  Paint(pen, Hex(0xF4F1E8FF), "rounded", 0.5f);
  Place top{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {64, 200}, {0, 0}};
  Paint(Part(pen.transform(), "Cap", top), cap, "rounded", 0.5f);
  Place clip{{1, 1}, {1, 1}, {0.5f, 1}, {14, 170}, {-4, -24}};
  // The clip is the cap's colour at 80 percent brightness, which sets it off from the cap for
  // whatever colour is passed in.
  Paint(Part(pen.transform(), "Clip", clip), Color{cap.r * 0.8f, cap.g * 0.8f, cap.b * 0.8f, 1}, "rounded", 0.5f);
  Place grip{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {64, 90}, {0, 56}};
  Paint(Part(pen.transform(), "Grip", grip), kInk);
  // Hung by its top edge 12 above the pen's lower end and 40 long, so 28 of it stick out below the
  // barrel.
  Place tip{{0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {18, 40}, {0, 12}};
  Paint(Part(pen.transform(), "Tip", tip), kInk, "rounded", 0.4f);
}

// The exam paper behind the pens, full marks stamped in red.
void DrawPaper(engine::Transform& parent) {
  GameObject& paper = Part(parent, "Paper", At({430, 0}, {500, 640}));
  Paint(paper, kPaper, "rounded", 0.05f);
  Paint(Part(paper.transform(), "Name", At({-90, 250}, {260, 16})), Hex(0xC9C2B0FF));
  // Six ruled lines, 60 apart, from y 170 down to -130.
  for (int i = 0; i < 6; ++i)
    Paint(Part(paper.transform(), fmt::format("Line{}", i + 1), At({0, 170.0f - 60.0f * static_cast<float>(i)}, {400, 10})),
          Hex(0xE0DACBFF));
  GameObject& stamp = Part(paper.transform(), "Stamp", At({150, 230}, {230, 230}));
  Paint(stamp, kStampRed, "circle");
  // A paper-coloured disc of 196 over the red one of 230 leaves a ring 17 wide.
  Paint(Part(stamp.transform(), "Inner", At({0, 0}, {196, 196})), kPaper, "circle");
  Write(Part(stamp.transform(), "Score", hostui::kFill), "100", 92, kStampRed, TextAnchor::MiddleCenter, true).SetWrap(false);
}

}  // namespace

// Reads 0 without a show, although elapsed_ keeps its last value until the next Present.
float AdPanel::elapsed() const { return show_ ? static_cast<float>(elapsed_) : 0.0f; }

bool AdPanel::skippable() const {
  // The slack lets a skipAfter of 5 count as reached from 4.9995 on. Once the video is watched
  // through, the skip is gone for good and the close takes over.
  return show_ && kind_ == host::AdKind::RewardedVideo && !watched_ && elapsed_ + kTimeSlack >= skipAfter;
}

void AdPanel::Awake() {
  Build();
  // Present can run before Awake; with a show already set, the panel must stay active.
  if (!show_) gameObject().SetActive(false);
}

void AdPanel::Build() {
  // Awake and Present both call this, in either order; the flag keeps the parts from being made
  // twice.
  if (built_) return;
  built_ = true;
  GameObject& self = gameObject();
  ModalScreen(self, kSortingOrder, kBackdrop);  // nothing behind the advertisement takes a press

  engine::Transform& root = self.transform();
  // The advertisement itself: one button, everything drawn on it lets the pointer through.
  GameObject& picture = Part(root, "Picture", At({0, 0}, {1640, 840}));
  Paint(picture, kBrandBlue, "rounded", 0.04f).raycastTarget = true;
  auto& pictureButton = picture.AddComponent<engine::ui::Button>();
  pictureButton.highlightedColor = {0.97f, 0.98f, 1.0f, 1.0f};
  pictureButton.pressedColor = {0.9f, 0.92f, 0.96f, 1.0f};
  pictureButton.onClick.AddListener(*this, [this] { PressPicture(); });
  engine::Transform& art = picture.transform();
  Paint(Part(art, "Glow", At({420, -10}, {760, 760})), Hex(0x2763A8FF), "circle");
  Paint(Part(art, "Bubble", At({-690, -330}, {150, 150})), Hex(0x245A9CFF), "circle");
  // Later parts are drawn over earlier ones, so the order is paper, shadow, then pens.
  DrawPaper(art);
  Paint(Part(art, "Shadow", At({260, -372}, {420, 56})), Hex(0x0F2F5A99), "circle");
  DrawPen(art, "PenRed", {170, -70}, kStampRed);
  DrawPen(art, "PenOrange", {260, -100}, kBrandOrange);
  DrawPen(art, "PenTeal", {350, -50}, Hex(0x2BA39AFF));

  GameObject& tag = Part(art, "Tag", Place{{0, 1}, {0, 1}, {0, 1}, {110, 50}, {22, -20}});
  Paint(tag, Hex(0x00000066), "rounded", 0.3f);
  Write(Part(tag.transform(), "Text", hostui::kFill), "广告", 30, hostui::kButtonLabel).SetWrap(false);
  GameObject& brand = Part(art, "Brand", At({-620, 300}, {280, 70}));
  Paint(brand, kBrandOrange, "rounded", 0.5f);
  Write(Part(brand.transform(), "Text", hostui::kFill), "稳过文具", 38, kDark, TextAnchor::MiddleCenter, true).SetWrap(false);
  Write(Part(art, "Headline", At({-390, 100}, {780, 300})), "一笔一划\n稳稳过关", 124, Hex(0xFFF6D8FF), TextAnchor::MiddleLeft,
        false);
  Write(Part(art, "Product", At({-390, -100}, {780, 80})), "考试专用 0.5 mm 中性笔", 54, hostui::kTitle, TextAnchor::MiddleLeft,
        true);
  Write(Part(art, "Points", At({-390, -170}, {780, 60})), "顺滑不断墨 · 速干不蹭手 · 一支写满 800 米", 34, hostui::kBody,
        TextAnchor::MiddleLeft);
  GameObject& price = Part(art, "Price", At({-580, -300}, {360, 110}));
  Paint(price, hostui::kTitle, "rounded", 0.3f);
  Write(Part(price.transform(), "Text", hostui::kFill), "三支装 ¥9.9", 50, Hex(0x1C2F52FF), TextAnchor::MiddleCenter, true)
      .SetWrap(false);
  GameObject& more = Part(art, "More", At({-190, -300}, {330, 84}));
  Paint(more, kPill, "rounded", 0.5f);
  Write(Part(more.transform(), "Text", hostui::kFill), "点击了解详情 ›", 36, hostui::kButtonLabel).SetWrap(false);
  Write(Part(art, "Fine", At({-390, -392}, {780, 40})), "稳过文具 · 各地文具店有售", 26, Hex(0x9FB3D9FF), TextAnchor::MiddleLeft);

  // Above the advertisement, on its right: the countdown, the skip and, at the end, the close.
  GameObject& countdown = Part(root, "Countdown", At({745, 480}, {150, 64}));
  Paint(countdown, kPill, "rounded", 0.5f);
  countdownText_ =
      &Write(Part(countdown.transform(), "Text", hostui::kFill), "", 34, hostui::kButtonLabel, TextAnchor::MiddleCenter, true);
  countdownText_->SetWrap(false);
  countdown_ = &countdown;

  // Sits to the left of the countdown: it ends at x 654 and the countdown begins at 670.
  skip_ = &hostui::AddButton(root, "Skip", "", At({529, 480}, {250, 64}), kPill, hostui::kButtonLabel, 32);
  skipText_ = skip_->gameObject().FindChild<engine::ui::Text>("Label");
  skip_->onClick.AddListener(*this, [this] { PressSkip(); });

  // Takes the same place as the countdown. Refresh shows one or the other, depending on watched_.
  close_ = &hostui::AddButton(root, "Close", "关闭", At({745, 480}, {150, 64}), kBrandOrange, kDark, 34);
  close_->onClick.AddListener(*this, [this] { PressClose(); });

  GameObject& hint = Part(root, "Hint", At({0, -480}, {1200, 56}));
  hintText_ = &Write(hint, "", 30, Hex(0xB9C3D8FF));
  hintText_->SetWrap(false);
  hint_ = &hint;
  Refresh();
}

void AdPanel::Present(std::shared_ptr<host::AdShow> show) {
  if (!show) {
    engine::Log::Warning("AdPanel on '{}': Present without an advertisement; nothing is shown", gameObject().path());
    return;
  }
  // Drops a show still on screen without reporting to it; its Skipped and Closed are not called.
  Dismiss();
  Build();
  show_ = std::move(show);
  kind_ = show_->kind();
  elapsed_ = 0.0;
  watched_ = false;
  // Makes Update pass over one frame, so time that went by before the panel appeared is not
  // counted as watched.
  firstFrame_ = true;
  // Texts and buttons are reset before the panel is activated, so nothing of the last show is
  // seen.
  Refresh();
  gameObject().SetActive(true);
  // Under an inactive parent the panel is still not active here, so input is not held; OnEnable
  // takes the hold when it does appear.
  HoldInputOverlay(*this, isActiveAndEnabled());
}

void AdPanel::Dismiss() {
  if (!show_) return;
  show_.reset();
  Hide();
}

// OnDisable releases the hold as well, so HoldInputOverlay must accept a repeated release.
void AdPanel::Hide() {
  gameObject().SetActive(false);
  HoldInputOverlay(*this, false);
}

void AdPanel::OnEnable() {
  if (show_) HoldInputOverlay(*this, true);
}

void AdPanel::OnDisable() { HoldInputOverlay(*this, false); }

void AdPanel::OnDestroy() {
  show_.reset();
  HoldInputOverlay(*this, false);
  // Comes last, when the show is dropped and input released. The callback runs from a local, so it
  // does not depend on the panel's member while it runs.
  if (auto onDestroyed = std::move(onDestroyed_)) onDestroyed();
}

void AdPanel::Update() {
  if (!show_) return;
  if (firstFrame_) {
    firstFrame_ = false;
    return;
  }
  // Unscaled time, so the countdown goes on while game time is slowed or stopped.
  elapsed_ += engine::Time::unscaledDeltaTime;
  if (!watched_ && elapsed_ + kTimeSlack >= duration) {
    // Set before the report, so Watched is sent once per show and Refresh already swaps the
    // countdown for the close button.
    watched_ = true;
    Refresh();
    // The report may end the show (Dismiss) or present the next one: nothing of this one is
    // touched after it.
    std::shared_ptr<host::AdShow> show = show_;
    show->Watched();
    return;
  }
  Refresh();
}

void AdPanel::Refresh() {
  if (!built_) return;
  const bool rewarded = kind_ == host::AdKind::RewardedVideo;
  // Whole seconds left, rounded up and never below 0. For a duration of 30 it starts at 30 and
  // turns to 29 at 1 second; without the slack, a sum of 0.9999999 would still show 30 for one
  // more frame.
  const auto left = [this](double until) { return std::max(0, static_cast<int>(std::ceil(until - elapsed_ - kTimeSlack))); };
  if (countdown_) countdown_->SetActive(!watched_);
  if (countdownText_) countdownText_->SetText(fmt::format("{} 秒", left(duration)));
  if (skip_) {
    skip_->gameObject().SetActive(rewarded && !watched_);
    // The button state, its text and its colour all follow skippable(), the same test PressSkip
    // makes.
    skip_->interactable = skippable();
    if (skipText_) {
      skipText_->SetText(skippable() ? "跳过" : fmt::format("{} 秒后可跳过", left(skipAfter)));
      skipText_->SetColor(skippable() ? hostui::kButtonLabel : Hex(0xF4F1E880));
    }
  }
  if (close_) close_->gameObject().SetActive(watched_);
  if (hint_) hint_->SetActive(rewarded);
  if (hintText_) hintText_->SetText(watched_ ? "已看完，奖励已到手 · 点右上角「关闭」返回" : "看完广告即可获得奖励");
}

void AdPanel::PressPicture() {
  if (!show_) return;
  // A click leaves the show running. The local copy keeps the object alive if the report dismisses
  // the panel.
  std::shared_ptr<host::AdShow> show = show_;
  show->Clicked();
}

void AdPanel::PressSkip() {
  // Button::Click runs the listeners whatever the button's state: the time is checked here.
  if (!skippable()) return;
  // Moving the show out first means a second press finds nothing to skip. Hiding comes before the
  // report because Skipped may present the next show at once, and a later Hide would close that
  // one.
  std::shared_ptr<host::AdShow> show = std::move(show_);
  Hide();
  show->Skipped();
}

void AdPanel::PressClose() {
  if (!closable()) return;
  // Same order as in PressSkip, for the same reasons: take the show, hide, then report.
  std::shared_ptr<host::AdShow> show = std::move(show_);
  Hide();
  show->Closed();
}

void AdPanel::Reflect(engine::TypeBuilder<AdPanel>& t) {
  t.Field("duration", &AdPanel::duration)
      .Field("skipAfter", &AdPanel::skipAfter)
      .ReadOnly("shown", &AdPanel::shown)
      .ReadOnly("elapsed", &AdPanel::elapsed)
      .ReadOnly("skippable", &AdPanel::skippable)
      .ReadOnly("closable", &AdPanel::closable);
}

}  // namespace game
