// Registers the ui module's component types with the type registry.
#include "engine/ui/UiTypes.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiTypes() {
  auto& registry = TypeRegistry::Get();
  // Bases first: a type's fields refer to the registered names of the types they point to.
  registry.Register<ui::Canvas, Behaviour>("Canvas");
  registry.Register<ui::RectTransform, Component>("RectTransform");
  registry.Register<ui::Graphic, Behaviour>("Graphic");
  registry.Register<ui::Image, ui::Graphic>("Image");
  registry.Register<ui::Text, ui::Graphic>("Text");
  registry.Register<ui::Selectable, Behaviour>("Selectable");
  registry.Register<ui::Button, ui::Selectable>("Button");
  registry.Register<ui::Slider, ui::Selectable>("Slider");
}

}  // namespace engine
