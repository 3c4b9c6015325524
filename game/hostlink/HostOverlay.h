// HostOverlay: the one persistent object that holds what the player sees of the host's services,
// the drawn advertisement (AdPanel) and the exit dialog (ExitDialog), and hands them to the
// local services. Also the parts both views are built of, in the look of the game's panels
// (assets/prefabs/UiPanel.json, UiButton.json), and the input overlay they share.
//
// The objects, for the console's `click` and `get` in scripts:
//   HostOverlay                        the holder (persistent)
//   HostOverlay/AdPanel                the advertisement (AdPanel; active only while one shows)
//   HostOverlay/AdPanel/Picture        the advertisement itself: a click reports Clicked
//   HostOverlay/AdPanel/Skip           a rewarded video's skip, working from its skip time on
//   HostOverlay/AdPanel/Close          shown once the countdown has run out
//   HostOverlay/ExitDialog             the exit dialog (ExitDialog; active only while it shows)
//   HostOverlay/ExitDialog/Confirm     确定: answers true
//   HostOverlay/ExitDialog/Cancel      取消: answers false
#pragma once

#include "engine/core/MathUtil.h"
#include "engine/ui/UiDrawList.h"
#include "host/HostViews.h"
#include "host/local/LocalHost.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Component;
class GameObject;
class Transform;
}  // namespace engine

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

// Tells a service which views to use; null takes one away.
using HostViewsSetter = std::function<void(host::AdView* adView, host::DialogView* dialogView)>;

// Makes the overlay (or gives the one there is) and links it to `setViews`: it is called with
// both views now, and again whenever one of them is destroyed, without it, so that the service
// never holds a freed view. Linking the overlay anew first unlinks it from the previous service.
// The service must outlive the overlay or be unlinked first (the engine's systems outlive its
// objects). An empty `setViews` leaves the overlay unlinked.
engine::GameObject* CreateHostOverlay(HostViewsSetter setViews);

// The same, linked to the local services when `localHost` is non-null. Inline, so that only a
// program that has a LocalHost needs the host library.
inline engine::GameObject* CreateHostOverlay(host::LocalHost* localHost) {
  if (!localHost) return CreateHostOverlay(HostViewsSetter{});
  return CreateHostOverlay(
      [localHost](host::AdView* adView, host::DialogView* dialogView) { localHost->SetViews(adView, dialogView); });
}

// Registers AdPanel and ExitDialog with the engine's type registry.
void RegisterHostViewTypes();

// The input overlay (engine::Input::SetOverlay) is on while any view holds it: an advertisement
// and the exit dialog may show at once, and the one that goes first must not free the other's
// input. A view lets go when it hides, is disabled or is destroyed.
void HoldInputOverlay(const engine::Component& view, bool hold);

// Building blocks of the views' interface, in canvas units of the 1920x1080 reference.
namespace hostui {

constexpr engine::Color Hex(uint32_t rgba) {
  return {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f};
}

// The look of the game's panels and buttons.
inline constexpr engine::Color kPanel = Hex(0x141B2CF0);
inline constexpr engine::Color kTitle = Hex(0xFFE9A8FF);
inline constexpr engine::Color kBody = Hex(0xDCE3F2FF);
inline constexpr engine::Color kButton = Hex(0x24324FE0);
inline constexpr engine::Color kButtonLabel = Hex(0xF4F1E8FF);
inline constexpr engine::Color kShade = Hex(0x05070CA8);

// Where a part sits in its parent (see RectTransform): by default centred on the parent's centre.
struct Place {
  engine::Vector2 anchorMin{0.5f, 0.5f};
  engine::Vector2 anchorMax{0.5f, 0.5f};
  engine::Vector2 pivot{0.5f, 0.5f};
  engine::Vector2 size{100.0f, 100.0f};
  engine::Vector2 position{0.0f, 0.0f};
};
inline constexpr Place kFill{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}};

// Makes `self` a full-screen modal screen of its own: a canvas drawn at `sortingOrder` over
// the game, stretched over the window, that takes every press (nothing behind it can be
// clicked), on a backdrop of `backdrop`.
void ModalScreen(engine::GameObject& self, int sortingOrder, engine::Color backdrop);
// A child object with a RectTransform.
engine::GameObject& Part(engine::Transform& parent, std::string name, const Place& place);
// A coloured rectangle that lets the pointer through ("rounded", "circle" or plain).
engine::ui::Image& Paint(engine::GameObject& part, engine::Color color, std::string sprite = {}, float cornerRadius = 0.2f);
// A label that lets the pointer through.
engine::ui::Text& Write(engine::GameObject& part, std::string text, float fontSize, engine::Color color,
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter, bool bold = false);
// A rounded button with a centred label (child "Label"), as UiButton.json.
engine::ui::Button& AddButton(engine::Transform& parent, std::string name, std::string label, const Place& place,
                              engine::Color color = kButton, engine::Color labelColor = kButtonLabel, float fontSize = 40.0f);

}  // namespace hostui
}  // namespace game
