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
  // A look the renderer generates ("rounded", "circle", "phone"...); empty for a plain
  // rectangle. The renderer maps the names and draws unknown ones plain.
  std::string sprite;

  void AppendDrawItems(std::vector<UiDrawItem>& out, const UiRect& rect, float unitsPerCanvasUnit) const override;

  static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace engine::ui
