// Text: the label's properties and its draw item.
#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Translator.h"
#include "engine/ui/UiCodecs.h"
#include "engine/ui/UiEnums.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Labels let the pointer through unless asked, so a caption never hides its own button.
Text::Text() : cacheKey_(nextCacheKey_++) { raycastTarget = false; }

void Text::SetText(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  OnStyleChanged();
}

void Text::SetFontSize(float size) {
  if (!std::isfinite(size) || size < 1.0f) {
    Log::Warning("{}: Text.fontSize must be at least 1 (got {}); using 1", gameObject().path(), size);
    size = 1.0f;
  }
  if (size == fontSize_) return;
  fontSize_ = size;
  OnStyleChanged();
}

void Text::SetAlignment(TextAnchor anchor) {
  if (anchor == alignment_) return;
  alignment_ = anchor;
  OnStyleChanged();
}

void Text::SetWrap(bool value) {
  if (value == wrap_) return;
  wrap_ = value;
  OnStyleChanged();
}

void Text::SetBold(bool value) {
  if (value == bold_) return;
  bold_ = value;
  OnStyleChanged();
}

const std::string& Text::shownText() const {
  const uint32_t language = Translator::version();
  if (shownFrom_ == version_ && shownLanguage_ == language) return shown_;
  if (shownLanguage_ != 0 && shownLanguage_ != language) ++languageChanges_;
  shown_ = Translator::Translate(text_);
  shownFrom_ = version_;
  shownLanguage_ = language;
  return shown_;
}

void Text::AppendDrawItems(std::vector<UiDrawItem>& out, const UiRect& rect, float unitsPerCanvasUnit) const {
  if (text_.empty()) return;
  const std::string& shown = shownText();
  UiDrawItem& item = out.emplace_back();
  item.kind = UiDrawKind::Text;
  item.rect = rect;
  item.color = drawColor();
  item.utf8 = shown;
  item.fontSize = fontSize_ * unitsPerCanvasUnit;
  item.alignment = alignment_;
  item.wrap = wrap_;
  item.bold = bold_;
  item.textKey = cacheKey_;
  // The panel is as see-through as the label is drawn: a fading label takes it along.
  item.backdrop = backdrop;
  item.backdrop.a *= std::clamp(item.color.a, 0.0f, 1.0f);
  // Both only go up, one step at a time, so the sum never repeats an earlier one.
  item.textVersion = version_ + languageChanges_;
}

void Text::Reflect(TypeBuilder<Text>& t) {
  t.Property("text", &Text::text, &Text::SetText)
      .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
      .Property("alignment", &Text::alignment, &Text::SetAlignment)
      .Property("wrap", &Text::wrap, &Text::SetWrap)
      .Property("bold", &Text::bold, &Text::SetBold)
      .Field("backdrop", &Text::backdrop)
      .ReadOnly("version", [](const Text& x) { return static_cast<int>(x.version()); })
      .ReadOnly("shownText", [](const Text& x) { return x.shownText(); });
}

}  // namespace engine::ui
