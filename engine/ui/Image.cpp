// Image: one quad per image.
#include "engine/ui/Image.h"

#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

namespace engine::ui {

void Image::AppendDrawItems(std::vector<UiDrawItem>& out, const UiRect& rect, float) const {
  UiDrawItem& item = out.emplace_back();
  item.kind = UiDrawKind::Quad;
  item.rect = rect;
  item.color = drawColor();
  item.sprite = sprite;
}

void Image::Reflect(TypeBuilder<Image>& t) { t.Field("sprite", &Image::sprite); }

}  // namespace engine::ui
