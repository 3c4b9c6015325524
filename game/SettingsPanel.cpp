// SettingsPanel: the rows of the settings, what each widget changes, and the key list.
#include "game/SettingsPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/Language.h"
#include "game/Settings.h"
#include "game/SettingsApplier.h"
#include "game/SoundManager.h"
#include "game/hostlink/HostOverlay.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace game {
namespace {

using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;

// Above the game's canvases, below the advertisement (900) and the exit dialog (910).
constexpr int kSortingOrder = 800;

// The layout, in canvas units of the 1920x1080 reference: two columns of rows in one panel.
constexpr Vector2 kPanelSize{1660, 940};
constexpr float kColumnX = 415;  // the columns' centres, either side of the middle
constexpr float kFirstRowY = 300;
constexpr float kRowStep = 94;
constexpr float kNameWidth = 400;  // the row's name, left of its widget
constexpr Vector2 kWidgetSize{300, 64};
constexpr float kNameFont = 34;
constexpr float kWidgetFont = 32;

const engine::Color kTrack = hostui::Hex(0x2A3652FF);
const engine::Color kFill = hostui::Hex(0xE8C46AFF);
const engine::Color kOn = hostui::Hex(0x2F6B4FE8);
const engine::Color kPrompt = hostui::Hex(0xFFE9A8FF);

// The row of the panel's own buttons, along its bottom edge.
constexpr float kBottomRowY = -kPanelSize.y / 2 + 70;

// Sets position and size only; the anchors and the pivot keep Place's defaults.
hostui::Place At(Vector2 position, Vector2 size) {
  hostui::Place p;
  p.position = position;
  p.size = size;
  return p;
}

// The widget's place in its row: the right part of the column.
Vector2 WidgetAt(int column, int row) {
  // Column 0 gives x = -415 + 90 = -325 and column 1 gives 505. Row 6, the lowest in use, lies at
  // 300 - 6 * 94 = -264, above the bottom buttons at -400.
  const float x = (column == 0 ? -kColumnX : kColumnX) + 90;
  return {x, kFirstRowY - kRowStep * static_cast<float>(row)};
}

// A panel of the settings' size with its title; opaque, and it keeps the pointer from what lies
// under it.
GameObject& TitledPanel(engine::Transform& into, const char* name, std::string title) {
  GameObject& panel = hostui::Part(into, name, At({0, 0}, kPanelSize));
  hostui::Paint(panel, {hostui::kPanel.r, hostui::kPanel.g, hostui::kPanel.b, 1.0f}, "rounded", 0.06f).raycastTarget = true;
  // Anchored to both top corners, so the width is relative: 1660 - 60 = 1600, with the title 24
  // below the panel's top edge.
  hostui::Place place{{0, 1}, {1, 1}, {0.5f, 1}, {-60, 100}, {0, -24}};
  hostui::Write(hostui::Part(panel.transform(), "Title", place), std::move(title), 56, hostui::kTitle, TextAnchor::MiddleCenter,
                true);
  return panel;
}

// The row's name, left of the widget and right-aligned towards it.
void Name(GameObject& widget, std::string text) {
  // The name's right edge is tied to the widget's left edge with a gap of 24. In column 1 the
  // widget starts at 355, so the name spans -69 to 331, clear of column 0's widgets, which end at
  // -175.
  hostui::Place p{{0, 0.5f}, {0, 0.5f}, {1, 0.5f}, {kNameWidth, 60}, {-24, 0}};
  hostui::Write(hostui::Part(widget.transform(), "Name", p), std::move(text), kNameFont, hostui::kBody, TextAnchor::MiddleRight)
      .SetWrap(false);
}

std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }
std::string Whole(float v) { return std::to_string(static_cast<int>(std::lround(v))); }
// Works in whole hundredths and drops a final zero: 1.25 gives 125 and "1.25x", 1.5 gives "1.5x",
// and 1 gives "1.0x".
std::string Factor(float v) {
  const long hundredths = std::lround(v * 100);
  std::string text = std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10);
  if (hundredths % 10) text += std::to_string(hundredths % 10);
  return text + "x";
}

std::string OnOff(bool on) { return on ? "开" : "关"; }
std::string FrameCapText(int cap) { return cap > 0 ? std::to_string(cap) : "不限"; }
std::string LanguageText(const std::string& language) { return language == "en" ? "English" : "中文"; }

// Finds the text by its child name; a button without a "Label" child gives null, which the users
// of the result test for.
engine::ui::Text* LabelOf(engine::ui::Button& button) {
  engine::Transform* label = button.transform().Find("Label");
  return label ? label->gameObject().GetComponent<engine::ui::Text>() : nullptr;
}

void Click() { SoundManager::PlayInScene("Key"); }

// The one panel of the program: set by Get, cleared by OnDestroy.
engine::Ref<SettingsPanel>& ThePanel() {
  static engine::Ref<SettingsPanel> panel;
  return panel;
}

}  // namespace

// Makes the panel on first use, and again if the earlier one has been destroyed, so callers need
// no setup of their own.
SettingsPanel& SettingsPanel::Get() {
  if (SettingsPanel* panel = Find()) return *panel;
  engine::Engine& engine = engine::Engine::Instance();
  // Without the applier a change would reach the store but not the mixer's volumes or the vsync.
  if (!engine.FindSystem<SettingsApplier>()) SettingsApplier::Install();
  GameObject* root = GameObject::Create("SettingsPanel");
  engine.MakePersistent(root);
  auto& panel = root->AddComponent<SettingsPanel>();
  ThePanel() = &panel;
  return panel;
}

SettingsPanel* SettingsPanel::Find() {
  SettingsPanel* panel = ThePanel().get();
  // A panel already marked destroyed counts as none, even while the reference still finds it.
  return panel && !panel->gameObject().isDestroyed() ? panel : nullptr;
}

// Still true for the rest of the frame in which the panel closed, so the Escape that closed it is
// not also taken by a caller that asks later in that frame.
bool SettingsPanel::keysTaken() {
  const SettingsPanel* panel = Find();
  return panel && (panel->shown_ || panel->closedFrame_ == engine::Time::frameCount);
}

void SettingsPanel::Awake() {
  Build();
  // A panel made by Get stays hidden until Show; if Show has already set shown_, it is left
  // active.
  if (!shown_) gameObject().SetActive(false);
}

void SettingsPanel::Build() {
  // Awake and Show both call this; a second pass would double the widgets and the entries of
  // sliders_ and keyRows_.
  if (built_) return;
  built_ = true;
  GameObject& self = gameObject();
  hostui::ModalScreen(self, kSortingOrder, hostui::kShade);
  engine::Transform& root = self.transform();

  // Made before the rows because they are its siblings under `root`, not its children, and must be
  // drawn over it.
  GameObject& panel = TitledPanel(root, "Panel", "设置");

  // Builds a slider row and records the widget, its value text, the settings field and the format
  // in sliders_. No listener is added: FollowSliders compares widget and field on each frame, and
  // Refresh writes the other way.
  auto slider = [&](const char* name, std::string label, int column, int row, float lo, float hi, float GameSettings::*field,
                    std::string (*format)(float)) {
    GameObject& widget = hostui::Part(root, name, At(WidgetAt(column, row), kWidgetSize));
    // The whole row's height catches the pointer; the track is drawn thin inside it.
    hostui::Paint(widget, {0, 0, 0, 0}).raycastTarget = true;
    auto& s = widget.AddComponent<engine::ui::Slider>();
    Name(widget, std::move(label));
    // The track takes 300 - 110 = 190 of the widget's width, from its left edge at -150 to 40. The
    // value text has the last 96, from 54 to 150, so the two do not meet.
    hostui::Place track{{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-110, 14}, {-55, 0}};
    GameObject& trackPart = hostui::Part(widget.transform(), "Track", track);
    hostui::Paint(trackPart, kTrack, "rounded", 0.5f);
    GameObject& fill = hostui::Part(trackPart.transform(), "Fill", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}});
    hostui::Paint(fill, kFill, "rounded", 0.5f);
    // Hangs on the fill's right edge, so it moves with the value as the slider resizes the fill.
    GameObject& knob = hostui::Part(fill.transform(), "Knob", {{1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {34, 34}, {0, 0}});
    hostui::Paint(knob, hostui::kButtonLabel, "circle");
    s.fillRect = fill.GetComponent<engine::ui::RectTransform>();
    s.SetMinValue(lo);
    s.SetMaxValue(hi);
    hostui::Place value{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {96, 60}, {0, 0}};
    auto& text =
        hostui::Write(hostui::Part(widget.transform(), "Value", value), "", kWidgetFont, hostui::kBody, TextAnchor::MiddleRight);
    text.SetWrap(false);
    sliders_.push_back({&s, &text, field, format});
  };
  // Builds a button row and returns its label, which starts empty and is written by Refresh for
  // the rows that show a state.
  auto button = [&](const char* name, std::string label, int column, int row, auto onClick) -> engine::Ref<engine::ui::Text> {
    engine::ui::Button& b = hostui::AddButton(root, name, "", At(WidgetAt(column, row), kWidgetSize), hostui::kButton,
                                              hostui::kButtonLabel, kWidgetFont);
    Name(b.gameObject(), std::move(label));
    // `onClick` is copied into the listener, since the parameter is gone once the row is built.
    b.onClick.AddListener(*this, [this, onClick] {
      Click();
      onClick(*this);
    });
    return LabelOf(b);
  };

  // The slider ranges agree with GameSettings::Clamp. With a wider one, say up to 500, the store
  // would hold 400 while the slider stood at 500, and FollowSliders would see a change and save on
  // every frame.
  slider("Sensitivity", "鼠标灵敏度", 0, 0, 10, 400, &GameSettings::mouseSensitivity, Whole);
  slider("MusicVolume", "音乐音量", 0, 1, 0, 1, &GameSettings::musicVolume, Percent);
  slider("EffectsVolume", "音效音量", 0, 2, 0, 1, &GameSettings::effectsVolume, Percent);
  fullScreen_ = button("FullScreen", "全屏", 0, 3, [](SettingsPanel& p) {
    // From what the window is now: Alt+Enter may have switched it since the setting was made.
    const bool full = !engine::Screen::fullScreen;
    // Set before Change, whose Refresh takes this row's text from Screen and not from the setting.
    engine::Screen::fullScreen = full;  // the platform follows
    p.Change([full](GameSettings& s) { s.fullScreen = full; });
  });
  vsync_ = button("Vsync", "垂直同步", 0, 4, [](SettingsPanel& p) { p.Change([](GameSettings& s) { s.vsync = !s.vsync; }); });
  frameCap_ = button("FrameCap", "帧率上限", 0, 5, [](SettingsPanel& p) {
    // The clicks go round 30, 60, 120 and 0 (no cap), then back to 30.
    p.Change([](GameSettings& s) { s.frameCap = s.frameCap == 30 ? 60 : s.frameCap == 60 ? 120 : s.frameCap == 120 ? 0 : 30; });
  });
  language_ = button("Language", "语言", 0, 6, [](SettingsPanel& p) {
    // From the language on screen (the command line's or the console's choice may differ from
    // the setting) to the other one.
    const std::string other = Language::current() == "en" ? "zh-Hans" : "en";
    // Shown at once; the language's own follower then finds the setting already on screen.
    (void)Language::Use(other);
    // `other` is captured by reference, which holds only because Change calls the function before
    // it returns.
    p.Change([&](GameSettings& s) { s.language = other; });
  });
  reduceMotion_ = button("ReduceMotion", "减少镜头晃动和闪烁", 1, 0,
                         [](SettingsPanel& p) { p.Change([](GameSettings& s) { s.reduceMotion = !s.reduceMotion; }); });
  captions_ =
      button("Captions", "字幕", 1, 1, [](SettingsPanel& p) { p.Change([](GameSettings& s) { s.captions = !s.captions; }); });
  slider("CaptionSize", "字幕大小", 1, 2, 0.75f, 2, &GameSettings::captionSize, Factor);
  slider("CaptionBackground", "字幕背景", 1, 3, 0, 1, &GameSettings::captionOpacity, Percent);
  softenScares_ = button("SoftenScares", "柔化惊吓", 1, 4,
                         [](SettingsPanel& p) { p.Change([](GameSettings& s) { s.softenScares = !s.softenScares; }); });
  // This row opens the key list and has no state to show, so its label is written once and not
  // kept for Refresh.
  if (engine::ui::Text* keys = button("Keys", "按键", 1, 5, [](SettingsPanel& p) { p.ShowKeys(); }).get()) keys->SetText("更改…");

  hostui::AddButton(root, "Reset", "恢复默认", At({-200, kBottomRowY}, {320, 88}), hostui::Hex(0x3A2630E0))
      .onClick.AddListener(*this, [this] {
        Click();
        ResetDefaults();
      });
  hostui::AddButton(root, "Close", "关闭", At({200, kBottomRowY}, {320, 88})).onClick.AddListener(*this, [this] {
    Click();
    Close();
  });
  hostui::Place note{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {1400, 44}, {0, 128}};
  GameObject& unsaved = hostui::Part(panel.transform(), "Unsaved", note);
  hostui::Write(unsaved, "设置无法保存，只在本次游戏中有效", 28, kPrompt);
  unsaved_ = &unsaved;
  // Hidden until a save fails; Save switches it both ways.
  unsaved.SetActive(false);
  // Comes last so that the list lies over the rows and buttons made above.
  BuildKeyList();
}

void SettingsPanel::BuildKeyList() {
  // Over the settings' rows, which it keeps from the pointer while it shows.
  GameObject& list = TitledPanel(gameObject().transform(), "KeyList", "按键");
  engine::Transform& into = list.transform();
  // Shown after a key the action cannot take (one that would leave two actions on one key).
  hostui::Place note{{0, 1}, {1, 1}, {0.5f, 1}, {-60, 40}, {0, -112}};
  GameObject& refused = hostui::Part(into, "Refused", note);
  hostui::Write(refused, "这个键不能用于该操作", kNameFont, kPrompt, TextAnchor::MiddleCenter);
  refused.SetActive(false);
  refused_ = &refused;

  const auto actions = KeyBindings::All();
  // Rounds up, so an odd count puts the extra row in the first column: nine actions give five and
  // four.
  const int perColumn = static_cast<int>((actions.size() + 1) / 2);
  for (size_t i = 0; i < actions.size(); ++i) {
    const GameAction action = actions[i];
    const int column = static_cast<int>(i) / std::max(perColumn, 1);
    const int row = static_cast<int>(i) % std::max(perColumn, 1);
    // Up to six rows keep the usual step of 94. More share a height of 620: ten rows get 62 each,
    // and their buttons are 62 - 14 = 48 high.
    const float step = std::min(kRowStep, 620.0f / static_cast<float>(std::max(perColumn, 1)));
    const Vector2 at{column == 0 ? -kColumnX : kColumnX, kFirstRowY - step * static_cast<float>(row)};
    engine::ui::Button& b = hostui::AddButton(into, std::string(KeyBindings::Name(action)), "", At(at, {720, step - 14}),
                                              hostui::kButton, hostui::kButtonLabel, kWidgetFont);
    engine::ui::Text* key = LabelOf(b);
    if (key) {
      // The key on the right of the row, the action's name on the left.
      key->SetAlignment(TextAnchor::MiddleRight);
      if (auto* rect = key->gameObject().GetComponent<engine::ui::RectTransform>()) rect->sizeDelta = {-48, 0};
    }
    // Stretched over the button with 24 free at either end; a long name stays on one line because
    // wrapping is off.
    hostui::Place name{{0, 0}, {1, 1}, {0.5f, 0.5f}, {-48, 0}, {0, 0}};
    hostui::Write(hostui::Part(b.transform(), "Name", name), std::string(KeyBindings::Label(action)), kNameFont, hostui::kBody,
                  TextAnchor::MiddleLeft)
        .SetWrap(false);
    b.onClick.AddListener(*this, [this, action] {
      Click();
      StartRebind(action);
    });
    // The label may be null; the row can still be rebound, and RefreshKeys passes over it.
    keyRows_.push_back({action, key});
  }

  hostui::AddButton(into, "ResetKeys", "恢复默认按键", At({-200, kBottomRowY}, {360, 88}), hostui::Hex(0x3A2630E0))
      .onClick.AddListener(*this, [this] {
        Click();
        // Ends a pending wait first, or RefreshKeys would show the prompt again and the next key
        // pressed would replace a default.
        rebinding_.reset();
        KeyBindings::ResetToDefaults();
        RefreshKeys();
      });
  hostui::AddButton(into, "Back", "返回", At({200, kBottomRowY}, {360, 88})).onClick.AddListener(*this, [this] {
    Click();
    HideKeys();
  });
  keyList_ = &list;
  list.SetActive(false);
}

void SettingsPanel::Show() {
  Build();
  // The panel opens on the settings rows, even if the key list was showing before.
  HideKeys();
  // Must come before shown_ is set. Update then starts following the sliders, and a slider still
  // at its initial value would be taken for the player's change and saved.
  Refresh();
  // Set before the object is activated, because OnEnable takes the input hold only when shown_ is
  // true.
  shown_ = true;
  gameObject().SetActive(true);
  // Also covers an object that was already active, for which SetActive changes nothing. The real
  // state is passed, so a panel that is disabled or under an inactive parent takes no hold.
  HoldInputOverlay(*this, isActiveAndEnabled());
  engine::Log::Info("settings: the panel is shown");
}

void SettingsPanel::Close() {
  // A second Close must not move closedFrame_, which would make keysTaken true for one more frame.
  if (!shown_) return;
  // A drag cut short by the close is kept.
  if (dragging_) Save(SettingsStore::Current());
  dragging_ = nullptr;
  HideKeys();
  shown_ = false;
  // Read by keysTaken for the rest of this frame.
  closedFrame_ = engine::Time::frameCount;
  gameObject().SetActive(false);
  HoldInputOverlay(*this, false);
  engine::Log::Info("settings: the panel is closed");
}

void SettingsPanel::ShowKeys() {
  // Drops a wait left from before, so that each row shows its key and not the prompt.
  rebinding_.reset();
  RefreshKeys();
  if (keyList_) keyList_->SetActive(true);
}

void SettingsPanel::HideKeys() {
  rebinding_.reset();
  if (keyList_) keyList_->SetActive(false);
}

void SettingsPanel::ResetDefaults() {
  // The defaults replace whatever was being dragged; a drag left marked would cause one more save
  // from FollowSliders.
  dragging_ = nullptr;
  rebinding_.reset();
  (void)Language::Use(GameSettings{}.language);
  Save(GameSettings{});                                    // the default keys with the rest
  engine::Screen::fullScreen = GameSettings{}.fullScreen;  // also after an Alt+Enter
  // Refresh reads the store, the window and the current language, so it follows all three changes.
  // It does not touch the key rows, which need their own call.
  Refresh();
  RefreshKeys();
}

void SettingsPanel::Save(const GameSettings& settings) {
  // The store logs a save that fails; the run goes on with the settings, and the panel says
  // that they will not be kept.
  const bool saved = static_cast<bool>(SettingsStore::Apply(settings));
  // The note goes away again with the next save that succeeds.
  if (unsaved_) unsaved_->SetActive(!saved);
  // Marks this version as already shown, so that Update does not take the panel's own save for a
  // change made elsewhere.
  shownVersion_ = SettingsStore::version();
}

// Edits a copy, since Current() is read-only and a change has to pass through Apply to be clamped,
// counted in the version and saved. Refresh then shows what the store kept, which may differ from
// what `change` wrote.
template <typename ChangeFn>
void SettingsPanel::Change(ChangeFn change) {
  GameSettings settings = SettingsStore::Current();
  change(settings);
  Save(settings);
  Refresh();
}

void SettingsPanel::Refresh() {
  const GameSettings& s = SettingsStore::Current();
  for (const SliderRow& row : sliders_) {
    // Also brings widget and field to the same value, so FollowSliders finds nothing to save
    // afterwards.
    if (row.slider) row.slider->SetValue(s.*row.field);
    if (row.value) row.value->SetText(row.format(s.*row.field));
  }
  auto show = [](const engine::Ref<engine::ui::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
  };
  // The window as it is, which Alt+Enter may have switched.
  const bool fullScreen = engine::Screen::fullScreen;
  show(fullScreen_, OnOff(fullScreen));
  show(vsync_, OnOff(s.vsync));
  show(frameCap_, FrameCapText(s.frameCap));
  show(language_, LanguageText(Language::current()));
  show(reduceMotion_, OnOff(s.reduceMotion));
  show(captions_, OnOff(s.captions));
  show(softenScares_, OnOff(s.softenScares));
  // The toggles that are on stand out.
  const std::pair<const engine::Ref<engine::ui::Text>*, bool> toggles[] = {{&fullScreen_, fullScreen},
                                                                           {&vsync_, s.vsync},
                                                                           {&reduceMotion_, s.reduceMotion},
                                                                           {&captions_, s.captions},
                                                                           {&softenScares_, s.softenScares}};
  // The label's parent is the button itself, whose image takes the colour; a row without a label,
  // parent or image is passed over.
  for (const auto& [text, on] : toggles)
    if (*text)
      if (engine::Transform* parent = (*text)->transform().parent())
        if (auto* image = parent->gameObject().GetComponent<engine::ui::Image>()) image->SetColor(on ? kOn : hostui::kButton);
  shownVersion_ = SettingsStore::version();
}

void SettingsPanel::RefreshKeys() {
  for (const KeyRow& row : keyRows_) {
    if (!row.key) continue;
    // An empty rebinding_ equals no action, so without a pending wait every row shows its key.
    const bool waiting = rebinding_ == row.action;
    row.key->SetText(waiting ? "按任意键…" : KeyBindings::KeyLabel(row.action));
    row.key->SetColor(waiting ? kPrompt : hostui::kButtonLabel);
  }
}

// Only marks the row as waiting; Update passes the next key to WaitForKey. Clicking another row
// moves the wait there, and the note about an earlier refused key is cleared.
void SettingsPanel::StartRebind(GameAction action) {
  rebinding_ = action;
  if (refused_) refused_->SetActive(false);
  RefreshKeys();
}

void SettingsPanel::Update() {
  if (!shown_) return;
  // The developer console has the keys while it is open.
  if (!engine::Input::captured()) {
    // Each press goes back one level: it ends a pending wait, else hides the key list, else closes
    // the panel.
    if (engine::Input::GetKeyDownRaw(engine::KeyCode::Escape)) {
      if (rebinding_) {
        rebinding_.reset();
        RefreshKeys();
      } else if (keyList_ && keyList_->activeSelf()) {
        HideKeys();
      } else {
        Close();
      }
      // Leaves before WaitForKey, so Escape cannot be bound from here, and before the sliders are
      // followed on a panel that may just have closed.
      return;
    }
    if (rebinding_) WaitForKey();
  }
  // Settings changed elsewhere (the console, another view) show here too.
  if (shownVersion_ != SettingsStore::version() && !dragging_) Refresh();
  // The language follows its setting a frame later, or the console's choice.
  if (language_ && language_->text() != LanguageText(Language::current())) language_->SetText(LanguageText(Language::current()));
  // Runs after the Refresh above. In the other order, sliders still at their old values would look
  // like the player's input and be saved over a change made elsewhere.
  FollowSliders();
}

void SettingsPanel::WaitForKey() {
  // Tries the codes in order and stops at the first key that went down in this frame, so of two
  // pressed together the lower code is taken.
  for (int k = static_cast<int>(engine::KeyCode::None) + 1; k < static_cast<int>(engine::KeyCode::Count); ++k) {
    const auto key = static_cast<engine::KeyCode>(k);
    // The back quote opens the developer console, whatever is bound.
    if (key == engine::KeyCode::BackQuote || !engine::Input::GetKeyDownRaw(key)) continue;
    // Copied out first, because the reset below destroys the value.
    const GameAction action = *rebinding_;
    rebinding_.reset();
    const bool bound = KeyBindings::Rebind(action, key);
    // A refused key also ends the wait; the player has to pick the row again to try another.
    if (refused_) refused_->SetActive(!bound);
    if (bound) engine::Log::Info("settings: {} is now on {}", KeyBindings::Name(action), engine::KeyName(key));
    // Needed in both cases, to replace the prompt with the action's key.
    RefreshKeys();
    return;
  }
}

// Carries slider moves into the store. Dragging the music from 1 to 0.4 previews each step as it
// is heard, then the release writes the file once, instead of a write on every frame.
void SettingsPanel::FollowSliders() {
  auto* ui = engine::Engine::Instance().FindSystem<engine::UiSystem>();
  const engine::ui::Selectable* pressed = ui ? ui->pressed() : nullptr;
  for (const SliderRow& row : sliders_) {
    if (!row.slider) continue;
    const float value = row.slider->value();
    // Exact float comparison is enough here: Refresh gives the slider the stored value, and the
    // slider's own value is what gets stored.
    if (SettingsStore::Current().*row.field == value) continue;
    GameSettings settings = SettingsStore::Current();
    settings.*row.field = value;
    // While it is dragged the value is heard and seen at once, and saved when it is let go.
    if (pressed == row.slider.get()) {
      SettingsStore::Preview(settings);
      dragging_ = row.slider;
    } else {
      // A value that changed while its slider is not pressed has no release to wait for, so it is
      // saved at once.
      Save(settings);
    }
    // Written from the store, so the text shows the value after clamping.
    if (row.value) row.value->SetText(row.format(SettingsStore::Current().*row.field));
    shownVersion_ = SettingsStore::version();
  }
  // The drag is over when another widget or none is pressed. The test follows the loop, so a last
  // move made in this frame is already in the store when it is saved.
  if (dragging_ && pressed != dragging_.get()) {
    dragging_ = nullptr;
    Save(SettingsStore::Current());
  }
}

// Together with OnDisable this ties the input hold to the panel being active. The activation
// before Awake hides a new panel takes no hold, since shown_ is still false.
void SettingsPanel::OnEnable() {
  if (shown_) HoldInputOverlay(*this, true);
}

void SettingsPanel::OnDisable() { HoldInputOverlay(*this, false); }

void SettingsPanel::OnDestroy() {
  HoldInputOverlay(*this, false);
  // Clears the reference only if it is still this panel: Get may already have stored a new one
  // while this one was waiting to be destroyed.
  if (ThePanel().get() == this) ThePanel() = nullptr;
}

void SettingsPanel::Reflect(engine::TypeBuilder<SettingsPanel>& t) {
  // Read-only because setting it directly would pass by Show and Close, which keep the input hold
  // and the object's active state in step with it.
  t.ReadOnly("shown", &SettingsPanel::shown)
      .Method("Show", &SettingsPanel::Show)
      .Method("Close", &SettingsPanel::Close)
      .Method("ShowKeys", &SettingsPanel::ShowKeys)
      .Method("HideKeys", &SettingsPanel::HideKeys)
      .Method("ResetDefaults", &SettingsPanel::ResetDefaults);
}

// Get builds the panel on the first press, so the button needs no reference to it.
void SettingsButton::Open() { SettingsPanel::Get().Show(); }

void SettingsButton::Reflect(engine::TypeBuilder<SettingsButton>& t) { t.Method("Open", &SettingsButton::Open); }

void RegisterSettingsPanelTypes() {
  auto& registry = engine::TypeRegistry::Get();
  registry.Register<SettingsPanel, engine::Behaviour>("SettingsPanel");
  registry.Register<SettingsButton, engine::Behaviour>("SettingsButton");
}

}  // namespace game
