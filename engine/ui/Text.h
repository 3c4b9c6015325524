// Text: a label of the interface (UTF-8, Simplified Chinese included). The renderer
// rasterises it; every change of the text or of its style moves a version counter, so the
// renderer rasterises again only then. Labels let the pointer through to what lies below
// unless raycastTarget is set. What is drawn is the text in the interface's language
// (Translator); `text` stays as the game wrote it.
#pragma once

#include "engine/core/ReflectFwd.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string>

namespace engine {
template <typename T>
class TypeBuilder;
}

namespace engine::ui {

class Text : public Graphic {
 public:
  Text();

  const std::string& text() const { return text_; }
  void SetText(std::string value);
  // In canvas units (pixels at the reference resolution for screen space). At least 1.
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor anchor);
  // Breaks lines at the rectangle's width; without it a line runs on.
  bool wrap() const { return wrap_; }
  void SetWrap(bool value);
  bool bold() const { return bold_; }
  void SetBold(bool value);

  // A rounded panel behind the drawn lines, fitted to them (UiDrawItem::backdrop), drawn with
  // its alpha times the label's drawn alpha. Transparent (the default) draws none.
  Color backdrop{0.0f, 0.0f, 0.0f, 0.0f};

  // The text as drawn: `text` in the interface's language. Made again only when the text or
  // the language changes.
  const std::string& shownText() const;

  // Identifies this label for the renderer's cache; unique in a run.
  uint64_t cacheKey() const { return cacheKey_; }
  uint32_t version() const { return version_; }

  void AppendDrawItems(std::vector<UiDrawItem>& out, const UiRect& rect, float unitsPerCanvasUnit) const override;

  static void Reflect(TypeBuilder<Text>& t);

 protected:
  void OnStyleChanged() override { ++version_; }

 private:
  static inline uint64_t nextCacheKey_ = 1;
  std::string text_;
  float fontSize_ = 32.0f;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wrap_ = true;
  bool bold_ = false;
  uint64_t cacheKey_;
  uint32_t version_ = 1;
  // The drawn text and what it was made from: the text's version and the translator's.
  mutable std::string shown_;
  mutable uint32_t shownFrom_ = 0;
  mutable uint32_t shownLanguage_ = 0;
  // Language changes seen; added to the drawn version so that the renderer rasterises anew.
  mutable uint32_t languageChanges_ = 0;
};

}  // namespace engine::ui
