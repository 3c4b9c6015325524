// Image: one quad per image.
#include "engine/ui/Image.h"

#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

#include <algorithm>

namespace engine::ui {

void Image::AppendDrawItems(std::vector<UiDrawItem>& out, const UiRect& rect, float) const {
  UiDrawItem& item = out.emplace_back();
  item.kind = UiDrawKind::Quad;
  item.rect = rect;
  item.color = drawColor();
  item.sprite = sprite;
  // Not-a-number and negative radii give square corners.
  item.cornerRadius = cornerRadius > 0.0f ? std::min(cornerRadius, 0.5f) : 0.0f;
}

void Image::Reflect(TypeBuilder<Image>& t) { t.Field("sprite", &Image::sprite).Field("cornerRadius", &Image::cornerRadius); }

}  // namespace engine::ui
