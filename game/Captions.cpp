// Captions: cues come in through SoundCues; each frame the captions that still hold are
// worked out (with their sides, as the listener faces now), and the line is put where it
// covers nothing the player needs.
#include "game/Captions.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/AnomalyTrigger.h"
#include "game/PlayerMode.h"
#include "game/RandomAnswer.h"
#include "game/Settings.h"
#include "game/SoundCues.h"
#include "game/TeacherController.h"
#include "game/hostlink/HostOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace game {
namespace {

using engine::GameObject;
using engine::UiRect;
using engine::Vector2;
using engine::Vector3;

// One text for a sound from nowhere in particular (or straight ahead), one for each side.
struct CueTexts {
  std::string_view cue;
  const char* plain;
  const char* left;
  const char* right;
};
constexpr std::array<CueTexts, 5> kTexts{{
    {SoundCues::kFootsteps, "[脚步声：老师走近]", "[脚步声：老师从左边走近]", "[脚步声：老师从右边走近]"},
    {"TowardsPlayer", "[老师朝你走来]", "[老师从左边朝你走来]", "[老师从右边朝你走来]"},
    {"Anomaly", "[怪异声响：有东西出现了]", "[怪异声响：左边有东西出现了]", "[怪异声响：右边有东西出现了]"},
    {"Glitch", "[刺耳的故障杂音]", "[左边传来刺耳的故障杂音]", "[右边传来刺耳的故障杂音]"},
    {"Sponsor", "[手机响起广告音乐]", "[手机响起广告音乐]", "[手机响起广告音乐]"},
}};

constexpr int kSortingOrder = 790;  // over the game's interface, under the settings panel, the host's views and the console
constexpr engine::Color kLineColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kMargin = 14.0f;  // from the window's edge, canvas units
constexpr float kPadding = 12.0f;
constexpr float kLineHeight = 1.35f;  // of the font size
constexpr float kWideWidth = 1000.0f;
constexpr float kSideWidth = 560.0f;

// About how wide a text is drawn at `fontSize`, to know the lines it wraps to: a wide (CJK)
// character takes the font's size, any other about half of it. Generous, so that a box is never
// shorter than its text.
float ShownWidth(std::string_view text, float fontSize) {
  float ems = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    ems += length >= 3 ? 1.0f : 0.58f;
    i += length;
  }
  return ems * fontSize;
}

// Where the line may go, in the order it is tried.
struct Spot {
  Vector2 anchor;  // also the pivot: the box hangs inside the window from this point
  Vector2 offset;
  float width;
};
constexpr std::array<Spot, 4> kSpots{{
    {{0.5f, 0.0f}, {0.0f, kMargin}, kWideWidth},      // bottom centre
    {{0.5f, 1.0f}, {0.0f, -kMargin}, kWideWidth},     // top centre
    {{0.0f, 0.5f}, {kMargin, -100.0f}, kSideWidth},   // left side
    {{1.0f, 0.5f}, {-kMargin, -100.0f}, kSideWidth},  // right side
}};

float OverlapArea(const UiRect& a, const UiRect& b) {
  const float w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
  const float h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0.0f;
}

engine::UiSystem* Ui() {
  engine::Engine* e = engine::Engine::TryInstance();
  return e ? e->FindSystem<engine::UiSystem>() : nullptr;
}

// The window pixels a mesh covers as `camera` sees it; nothing when it is out of the window or
// reaches behind the camera (the sheet and the phone are in front of it when looked at).
void AddProjected(const engine::MeshRenderer& mesh, const engine::Camera& camera, std::vector<UiRect>& out) {
  float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 local{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f};
    const Vector3 p = camera.WorldToScreenPoint(mesh.transform().TransformPoint(local));
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.z <= 0.0f) return;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const auto width = static_cast<float>(engine::Screen::width), height = static_cast<float>(engine::Screen::height);
  // Screen points count up from the bottom; interface rectangles down from the top.
  const float left = std::max(minX, 0.0f), right = std::min(maxX, width);
  const float top = std::max(height - maxY, 0.0f), bottom = std::min(height - minY, height);
  if (right > left && bottom > top) out.push_back({left, top, right - left, bottom - top});
}

void AddMeshes(const GameObject* root, const engine::Camera* camera, std::vector<UiRect>& out) {
  if (!root || !camera || !root->activeInHierarchy()) return;
  root->ForEachInSubtree(
      [&](GameObject& o) {
        for (auto* mesh : o.GetComponents<engine::MeshRenderer>())
          if (mesh->isActiveAndEnabled()) AddProjected(*mesh, *camera, out);
      },
      engine::Reach::Active);
}

}  // namespace

std::string Captions::TextFor(std::string_view cue, Side side) {
  for (const CueTexts& t : kTexts)
    if (t.cue == cue) return side == Side::Left ? t.left : side == Side::Right ? t.right : t.plain;
  return {};
}

Captions::Side Captions::SideOf(const engine::AudioListenerPose& ear, const Vector3& position) {
  // As the positional sources pan: the offset in the listener's axes, +x on its right.
  const Vector3 offset = position - ear.position;
  const Vector3 local = glm::inverse(ear.rotation) * offset;
  const float across = std::hypot(local.x, local.z);
  if (across < 1e-4f || std::abs(local.x) < kAheadShare * across) return Side::None;
  return local.x < 0 ? Side::Left : Side::Right;
}

std::vector<UiRect> Captions::KeepClear() {
  std::vector<UiRect> out;
  engine::UiSystem* ui = Ui();
  const engine::Camera* camera = engine::Camera::main();
  if (auto* player = GameObject::FindObjectOfType<PlayerMode>()) {
    // The phone: its screen when looked at (scaled to zero otherwise), and the handset itself.
    if (GameObject* canvas = player->canvas; canvas && ui)
      if (engine::Transform* qte = canvas->transform().Find("QteCanvas"))
        if (engine::UiPlacement p = ui->Locate(qte->gameObject()); p.shown && p.screenSpace) out.push_back(p.rect);
    if (engine::Transform* phone = player->transform().Find("Phone")) AddMeshes(&phone->gameObject(), camera, out);
  }
  if (auto* sheet = GameObject::FindObjectOfType<RandomAnswer>()) AddMeshes(&sheet->gameObject(), camera, out);
  // Every button and slider that shows on a screen-space canvas.
  if (ui) {
    for (engine::ui::Canvas* canvas : ui->canvases()) {
      if (!canvas->isScreenSpace() || !canvas->isRootCanvas()) continue;
      canvas->gameObject().ForEachInSubtree(
          [&](GameObject& o) {
            auto* widget = o.GetComponent<engine::ui::Selectable>();
            if (!widget || !widget->isActiveAndEnabled()) return;
            if (engine::UiPlacement p = ui->Locate(o); p.shown && p.screenSpace) out.push_back(p.rect);
          },
          engine::Reach::Active);
    }
  }
  return out;
}

void Captions::Awake() {
  if (engine::Transform* back = transform().Find("Back")) back_ = back->gameObject().GetComponent<engine::ui::Image>();
  if (engine::Transform* line = transform().Find("Line")) line_ = line->gameObject().GetComponent<engine::ui::Text>();
  if (engine::Transform* earlier = transform().Find("Earlier")) earlier_ = earlier->gameObject().GetComponent<engine::ui::Text>();
  listening_ = SoundCues::Listen([this](const SoundCue& cue) { Hear(cue); });
  Show();
}

void Captions::OnDestroy() {
  SoundCues::Unlisten(listening_);
  listening_ = 0;
}

void Captions::Hear(const SoundCue& cue) {
  if (TextFor(cue.name, Side::None).empty()) return;
  Entry entry{cue.name, cue.source, nullptr, static_cast<double>(engine::Time::unscaledTime)};
  // Where each sound comes from: the steps from the teacher who walks, the approach from the
  // teacher (wherever the approach puts them), the anomaly and its glitch from the one shown.
  if (cue.name == SoundCues::kFootsteps) {
    if (cue.source) entry.from = &cue.source->gameObject();
  } else if (cue.name == "TowardsPlayer") {
    if (auto* teacher = GameObject::FindObjectOfType<TeacherController>()) entry.from = &teacher->gameObject();
  } else if (cue.name == "Anomaly" || cue.name == "Glitch") {
    if (auto* shown = GameObject::FindObjectOfType<AnomalyTrigger>()) entry.from = &shown->gameObject();
  }
  // A sound told again is the newest caption, not a second one.
  auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.cue == cue.name; });
  if (same != entries_.end()) {
    // The steps keep how near they were, so that they need not come nearer all over again.
    if (cue.name == SoundCues::kFootsteps) entry.nearerAt = same->nearerAt, entry.lastDistance = same->lastDistance;
    entries_.erase(same);
  }
  entries_.push_back(std::move(entry));
}

bool Captions::Showing(Entry& entry, double now, const engine::AudioListenerPose* ear) {
  const bool playing = entry.source && entry.source->isPlaying();
  if (entry.cue != SoundCues::kFootsteps) return playing || now - entry.toldAt < kHoldSeconds;
  if (playing && entry.from && ear) {
    Vector3 offset = entry.from->transform().position() - ear->position;
    offset.y = 0;
    const float distance = glm::length(offset);
    if (entry.lastDistance >= 0 && distance < entry.lastDistance - 1e-4f && distance <= kFootstepsRange) entry.nearerAt = now;
    entry.lastDistance = distance;
  }
  return entry.nearerAt >= 0 && now - entry.nearerAt < kFootstepsHoldSeconds;
}

void Captions::Update() {
  if (SettingsStore::version() != settingsVersion_) ApplySettings();
  const auto now = static_cast<double>(engine::Time::unscaledTime);
  engine::Engine* e = engine::Engine::TryInstance();
  engine::AudioSystem* audio = e ? e->FindSystem<engine::AudioSystem>() : nullptr;
  const std::optional<engine::AudioListenerPose> ear = audio ? audio->ListenerPose() : std::nullopt;

  std::vector<std::string> lines;
  std::vector<Entry> kept;
  for (Entry& entry : entries_) {
    const bool showing = Showing(entry, now, ear ? &*ear : nullptr);
    if (showing) {
      const Side side = entry.from && ear ? SideOf(*ear, entry.from->transform().position()) : Side::None;
      lines.push_back(TextFor(entry.cue, side));
    }
    // The footsteps wait for their next steps while they still play.
    if (showing || (entry.source && entry.source->isPlaying())) kept.push_back(std::move(entry));
  }
  entries_ = std::move(kept);
  if (!on_) lines.clear();
  if (lines.size() > kMaxLines) lines.erase(lines.begin(), lines.end() - kMaxLines);
  if (lines != shown_) {
    shown_ = std::move(lines);
    Show();
  }
  if (!shown_.empty()) Place();
}

void Captions::ApplySettings() {
  settingsVersion_ = SettingsStore::version();
  const GameSettings& settings = SettingsStore::Current();
  on_ = settings.captions;
  // The store keeps both in their ranges.
  fontSize_ = kFontSize * settings.captionSize;
  for (engine::ui::Text* text : {line_.get(), earlier_.get()})
    if (text) text->SetFontSize(fontSize_);
  if (back_) back_->SetColor({0.0f, 0.0f, 0.0f, settings.captionOpacity});
}

void Captions::Show() {
  // One text a caption, so that each is a whole text of its own for a string table.
  auto set = [](engine::ui::Text* text, const std::string& value) {
    if (!text) return;
    text->SetText(value);
    text->gameObject().SetActive(!value.empty());
  };
  set(line_, shown_.empty() ? std::string() : shown_.back());
  set(earlier_, shown_.size() > 1 ? shown_.front() : std::string());
  if (back_) back_->gameObject().SetActive(!shown_.empty());
}

void Captions::Place() {
  auto* backRect = back_ ? back_->GetComponent<engine::ui::RectTransform>() : nullptr;
  auto* lineRect = line_ ? line_->GetComponent<engine::ui::RectTransform>() : nullptr;
  auto* earlierRect = earlier_ ? earlier_->GetComponent<engine::ui::RectTransform>() : nullptr;
  engine::UiSystem* ui = Ui();
  if (!backRect || !lineRect || !earlierRect || !ui) return;
  const float lineHeight = fontSize_ * kLineHeight;
  // The lines a caption wraps to in a row of `width` (its text as drawn, in the language on screen;
  // the text keeps its translation until it or the language changes).
  auto linesOf = [&](const engine::ui::Text* text, float width) {
    if (!text || text->text().empty()) return 0.0f;
    return std::max(1.0f, std::ceil(ShownWidth(text->shownText(), fontSize_) / width));
  };
  auto put = [&](const Spot& spot) {
    const float rowWidth = spot.width - 2 * kPadding;
    const float rows[] = {linesOf(line_.get(), rowWidth), linesOf(earlier_.get(), rowWidth)};
    const float height = (rows[0] + rows[1]) * lineHeight + 2 * kPadding;
    for (auto* rect : {backRect, lineRect, earlierRect}) rect->anchorMin = rect->anchorMax = rect->pivot = spot.anchor;
    backRect->sizeDelta = {spot.width, height};
    backRect->anchoredPosition = spot.offset;
    // The captions are rows inside the background's padding, the newest at the bottom, each as
    // tall as the lines it wraps to. A row hangs from the same point as the background, so its
    // offset is the background's plus where the row's own pivot lies in it.
    const Vector2 boxCorner = spot.offset - spot.anchor * Vector2{spot.width, height};
    float below = 0;
    int row = 0;
    for (auto* rect : {lineRect, earlierRect}) {
      const Vector2 rowSize{rowWidth, std::max(rows[row], 1.0f) * lineHeight};
      rect->sizeDelta = rowSize;
      rect->anchoredPosition = boxCorner + Vector2{kPadding, kPadding + below} + spot.anchor * rowSize;
      below += rows[row++] * lineHeight;
    }
  };
  const std::vector<UiRect> keepClear = KeepClear();
  const Spot* best = &kSpots.front();
  float bestCover = std::numeric_limits<float>::max();
  for (const Spot& spot : kSpots) {
    put(spot);
    const UiRect box = ui->Locate(backRect->gameObject()).rect;
    float cover = 0;
    for (const UiRect& area : keepClear) cover += OverlapArea(box, area);
    if (cover < bestCover) best = &spot, bestCover = cover;
    if (cover == 0) break;
  }
  put(*best);
}

void Captions::Reflect(engine::TypeBuilder<Captions>& t) { t.Private("on", &Captions::on_); }

engine::GameObject* CreateCaptions() {
  static engine::Ref<GameObject> current;
  if (GameObject* existing = current.get(); existing && !existing->isDestroyed()) return existing;
  GameObject* root = GameObject::Create("Captions");
  engine::Engine::Instance().MakePersistent(root);
  auto& canvas = root->AddComponent<engine::ui::Canvas>();
  canvas.sortingOrder = kSortingOrder;
  root->AddComponent<engine::ui::RectTransform>().SetStretch();
  const hostui::Place hidden{{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {kWideWidth, 60.0f}, {0.0f, kMargin}};
  hostui::Paint(hostui::Part(root->transform(), "Back", hidden), {0.0f, 0.0f, 0.0f, 0.6f}, "rounded", 0.25f);
  hostui::Write(hostui::Part(root->transform(), "Earlier", hidden), "", Captions::kFontSize, kLineColor);
  hostui::Write(hostui::Part(root->transform(), "Line", hidden), "", Captions::kFontSize, kLineColor);
  root->AddComponent<Captions>();
  current = root;
  return root;
}

}  // namespace game
