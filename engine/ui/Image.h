// Image: a coloured rectangle of the interface, optionally with a generated look by name.
#pragma once

#include "engine/core/ReflectFwd.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace engine {
template <typename T>
class TypeBuilder;
}

namespace engine::ui {

class Image : public Graphic {
 public:
  // A look the renderer generates: "rounded" (a rounded rectangle, see cornerRadius), "circle"
  // (an ellipse filling the rectangle) or a material texture's name; empty for a plain
  // rectangle. The renderer maps the names and draws unknown ones plain.
  std::string sprite;
  // The corners' radius of a "rounded" sprite, as a fraction of the rectangle's shorter side:
  // 0 gives square corners, 0.5 round ends. Drawn clamped to 0..0.5.
  float cornerRadius = 0.2f;

  void AppendDrawItems(std::vector<UiDrawItem>& out, const UiRect& rect, float unitsPerCanvasUnit) const override;

  static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace engine::ui
