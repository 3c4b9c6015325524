// HostOverlay: the holder of the host's views, its link to a service, the shared input overlay
// and the parts the views are built of.
#include "game/hostlink/HostOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/advertising/AdPanel.h"
#include "game/hostlink/ExitDialog.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace game {
namespace {

// The overlay's link to its service. The views are raw pointers: each view clears its own in
// its OnDestroy, before it is freed, and tells the service then.
struct Link {
  // May be empty: Tell then calls nobody, which is how an overlay without a service stays
  // unlinked.
  HostViewsSetter setViews;
  AdPanel* adPanel = nullptr;
  ExitDialog* exitDialog = nullptr;
  // Sends both pointers each time, so the service gets the whole state and not a change to it:
  // with the advertisement gone it receives (null, exitDialog).
  void Tell() const {
    if (setViews) setViews(adPanel, exitDialog);
  }
};

// The overlay made last, while it lives.
struct Current {
  engine::Ref<engine::GameObject> object;
  // Shared with the destroy callbacks of both views, so the link they write to lives on even after
  // a newer overlay has replaced it here.
  std::shared_ptr<Link> link;
};
Current& TheOverlay() {
  static Current current;
  return current;
}

// The pointers are compared by address and not followed. A view must let go before it is freed, or
// its stale entry would keep the input overlay on.
std::vector<const engine::Component*>& InputHolders() {
  static std::vector<const engine::Component*> holders;
  return holders;
}

}  // namespace

engine::GameObject* CreateHostOverlay(HostViewsSetter setViews) {
  Current& current = TheOverlay();
  // A destroyed overlay falls through to the making of a new one, even while the reference can
  // still reach the object.
  if (engine::GameObject* existing = current.object.get(); existing && !existing->isDestroyed() && current.link) {
    // One overlay: linked anew, it leaves the previous service first.
    Link& link = *current.link;
    // Must come before the move below: once the setter is overwritten, the previous service can no
    // longer be told to drop its pointers.
    if (link.setViews) link.setViews(nullptr, nullptr);
    link.setViews = std::move(setViews);
    // Reports the views as they stand now. One that was destroyed earlier goes out as null;
    // relinking does not make it again.
    link.Tell();
    return existing;
  }

  engine::GameObject* root = engine::GameObject::Create("HostOverlay");
  engine::Engine::Instance().MakePersistent(root);
  auto& adPanel = engine::GameObject::Create("AdPanel", &root->transform())->AddComponent<AdPanel>();
  auto& exitDialog = engine::GameObject::Create("ExitDialog", &root->transform())->AddComponent<ExitDialog>();

  auto link = std::make_shared<Link>();
  link->setViews = std::move(setViews);
  link->adPanel = &adPanel;
  link->exitDialog = &exitDialog;
  // The pointer is cleared before Tell, so the service is never handed the view that is going. If
  // the advertisement goes first, the service hears (null, exitDialog) and, once the dialog goes
  // too, (null, null).
  adPanel.SetOnDestroyed([link] {
    link->adPanel = nullptr;
    link->Tell();
  });
  exitDialog.SetOnDestroyed([link] {
    link->exitDialog = nullptr;
    link->Tell();
  });
  current.object = root;
  current.link = link;
  // Comes last, when both pointers are set and both destroy callbacks are in place; from here on
  // the service may use the views.
  link->Tell();
  return root;
}

void RegisterHostViewTypes() {
  auto& registry = engine::TypeRegistry::Get();
  registry.Register<AdPanel, engine::Behaviour>("AdPanel");
  registry.Register<ExitDialog, engine::Behaviour>("ExitDialog");
}

// Holders form a set, so a view that holds twice still lets go with one call. Example: the
// advertisement holds (1 entry), the dialog holds (2), the advertisement lets go (1, overlay stays
// on), the dialog lets go (0, overlay off).
void HoldInputOverlay(const engine::Component& view, bool hold) {
  std::vector<const engine::Component*>& holders = InputHolders();
  const bool held = std::find(holders.begin(), holders.end(), &view) != holders.end();
  if (hold && !held) holders.push_back(&view);
  if (!hold && held) std::erase(holders, &view);
  // Runs after the list has changed, so empty() gives the new state; a call that changes nothing
  // does not reach the engine.
  if (hold != held) engine::Input::SetOverlay(!holders.empty());
}

namespace hostui {

// Call it once per object: an existing Canvas or RectTransform is reused, but Paint adds an Image
// at each call.
void ModalScreen(engine::GameObject& self, int sortingOrder, engine::Color backdrop) {
  auto* canvas = self.GetComponent<engine::ui::Canvas>();
  if (!canvas) canvas = &self.AddComponent<engine::ui::Canvas>();
  canvas->sortingOrder = sortingOrder;
  auto* rect = self.GetComponent<engine::ui::RectTransform>();
  if (!rect) rect = &self.AddComponent<engine::ui::RectTransform>();
  rect->SetStretch();
  rect->modal = true;
  // Paint turns raycastTarget off; the backdrop needs it on to catch the presses meant for what
  // lies behind.
  Paint(self, backdrop).raycastTarget = true;
}

// The new object belongs to the scene as a child of `parent`; callers get a reference and do not
// free it. With the default Place it is 100 by 100 units, centred.
engine::GameObject& Part(engine::Transform& parent, std::string name, const Place& place) {
  engine::GameObject* part = engine::GameObject::Create(std::move(name), &parent);
  auto& rect = part->AddComponent<engine::ui::RectTransform>();
  rect.anchorMin = place.anchorMin;
  rect.anchorMax = place.anchorMax;
  rect.pivot = place.pivot;
  rect.sizeDelta = place.size;
  rect.anchoredPosition = place.position;
  return *part;
}

engine::ui::Image& Paint(engine::GameObject& part, engine::Color color, std::string sprite, float cornerRadius) {
  auto& image = part.AddComponent<engine::ui::Image>();
  image.SetColor(color);
  image.sprite = std::move(sprite);
  image.cornerRadius = cornerRadius;
  // Off by default, so that decoration does not take clicks from the parts under it; callers that
  // want presses switch it on through the returned image.
  image.raycastTarget = false;
  return image;
}

engine::ui::Text& Write(engine::GameObject& part, std::string text, float fontSize, engine::Color color,
                        engine::TextAnchor alignment, bool bold) {
  auto& label = part.AddComponent<engine::ui::Text>();
  label.SetText(std::move(text));
  label.SetFontSize(fontSize);
  label.SetColor(color);
  label.SetAlignment(alignment);
  label.SetBold(bold);
  label.raycastTarget = false;
  return label;
}

// Builds two objects: the part itself with its Image and Button, and a child "Label" that fills
// it. Since Write makes the label ignore the pointer, a press on the words lands on the button's
// image.
engine::ui::Button& AddButton(engine::Transform& parent, std::string name, std::string label, const Place& place,
                              engine::Color color, engine::Color labelColor, float fontSize) {
  engine::GameObject& part = Part(parent, std::move(name), place);
  Paint(part, color, "rounded").raycastTarget = true;
  auto& button = part.AddComponent<engine::ui::Button>();
  button.highlightedColor = {0.85f, 0.92f, 1.0f, 1.0f};
  button.pressedColor = {0.65f, 0.72f, 0.85f, 1.0f};
  Write(Part(part.transform(), "Label", kFill), std::move(label), fontSize, labelColor).SetWrap(false);
  return button;
}

}  // namespace hostui
}  // namespace game
