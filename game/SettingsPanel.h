// SettingsPanel: the player's settings, a modal panel over the menu or the exam's pause panel
// (a persistent canvas of its own, sortingOrder 800: above the game, below the advertisement
// and the exit dialog). Every change applies at once and is saved (SettingsStore); a slider
// applies while it is dragged and saves once it is let go. Escape or 关闭 closes the panel,
// and the menu or the paused exam is as it was (the time scale is left alone). While it shows
// it holds the input overlay, so that the game gets no keys and the pointer is free.
//
// The objects, for the console's `click` and `get` in scripts:
//   SettingsPanel                       the panel (SettingsPanel; active only while it shows)
//   SettingsPanel/Sensitivity           Slider, 10 to 400: 鼠标灵敏度
//   SettingsPanel/MusicVolume           Slider, 0 to 1: 音乐音量
//   SettingsPanel/EffectsVolume         Slider, 0 to 1: 音效音量
//   SettingsPanel/FullScreen            Button: 全屏 开/关
//   SettingsPanel/Vsync                 Button: 垂直同步 开/关
//   SettingsPanel/FrameCap              Button: 帧率上限 30 → 60 → 120 → 不限 → 30
//   SettingsPanel/Language              Button: 语言 中文/English
//   SettingsPanel/ReduceMotion          Button: 减少镜头晃动和闪烁 开/关
//   SettingsPanel/Captions              Button: 字幕 开/关
//   SettingsPanel/CaptionSize           Slider, 0.75 to 2: 字幕大小
//   SettingsPanel/CaptionBackground     Slider, 0 to 1: 字幕背景 (its opacity)
//   SettingsPanel/SoftenScares          Button: 柔化惊吓 开/关
//   SettingsPanel/Keys                  Button: 按键, opens the key list
//   SettingsPanel/Reset                 Button: 恢复默认 (the settings and the keys)
//   SettingsPanel/Close                 Button: 关闭
//   SettingsPanel/KeyList               the key list (active while it shows)
//   SettingsPanel/KeyList/<name>        Button per action, named as in settings.json
//                                       ("lookDown", "pause"...): a click, then the next key
//                                       pressed binds it ("按任意键…"; Escape cancels)
//   SettingsPanel/KeyList/Refused       shown after a key the action cannot take
//   SettingsPanel/KeyList/ResetKeys     Button: 恢复默认按键
//   SettingsPanel/KeyList/Back          Button: 返回 (Escape too)
//   SettingsPanel/Panel/Unsaved         shown after a save failed (a read-only config folder)
// Each button's state shows in its child "Label", each slider's value in its child "Value".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"
#include "game/KeyBindings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::ui {
class Button;
class Slider;
class Text;
}  // namespace engine::ui

namespace game {

struct GameSettings;

class SettingsPanel : public engine::Behaviour {
 public:
  // The panel of this run, made (hidden) on first use, with the settings applier installed.
  static SettingsPanel& Get();
  // The panel when there is one.
  [[nodiscard]] static SettingsPanel* Find();
  // Whether the keys of this frame are the panel's: it shows, or it closed in this frame (the
  // Escape that closed it must not also reach the pause behind it).
  [[nodiscard]] static bool keysTaken();

  void Show();
  void Close();
  [[nodiscard]] bool shown() const { return shown_; }
  void ShowKeys();
  void HideKeys();
  // Back to the default settings and keys.
  void ResetDefaults();

  void Awake() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<SettingsPanel>& t);

 private:
  struct SliderRow {
    engine::Ref<engine::ui::Slider> slider;
    engine::Ref<engine::ui::Text> value;
    float GameSettings::*field;
    std::string (*format)(float);
  };
  struct KeyRow {
    GameAction action;
    engine::Ref<engine::ui::Text> key;
  };

  void Build();
  // Applies and saves the settings.
  void Save(const GameSettings& settings);
  void BuildKeyList();
  // Shows the settings of this run on the widgets.
  void Refresh();
  void RefreshKeys();
  // Takes a copy of the settings changed by `change`, applied (and saved) at once.
  template <typename ChangeFn>
  void Change(ChangeFn change);
  void FollowSliders();
  void WaitForKey();
  void StartRebind(GameAction action);

  bool built_ = false;
  bool shown_ = false;
  uint64_t shownVersion_ = 0;  // the settings version the widgets show
  std::vector<SliderRow> sliders_;
  // The slider being dragged: previewed until it is let go, then saved.
  engine::Ref<engine::ui::Slider> dragging_;
  engine::Ref<engine::ui::Text> fullScreen_, vsync_, frameCap_, language_, reduceMotion_, captions_, softenScares_;
  engine::Ref<engine::GameObject> keyList_;
  engine::Ref<engine::GameObject> unsaved_;  // "the settings cannot be saved", after a failed save
  std::vector<KeyRow> keyRows_;
  engine::Ref<engine::GameObject> refused_;  // "this key cannot be used", after a refused key
  std::optional<GameAction> rebinding_;
  int64_t closedFrame_ = -1;
};

// A scene's way to the settings panel: its Open, bound to a button, shows the panel.
class SettingsButton : public engine::Behaviour {
 public:
  void Open();
  static void Reflect(engine::TypeBuilder<SettingsButton>& t);
};

// Registers SettingsPanel and SettingsButton with the engine's type registry.
void RegisterSettingsPanelTypes();

}  // namespace game
