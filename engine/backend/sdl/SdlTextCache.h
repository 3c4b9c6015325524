// SdlTextCache: texts of the interface rasterised with SDL_ttf into GL textures, kept while
// they are drawn and made again only when the text, its style or its pixel size changes.
#pragma once

#include "engine/backend/sdl/GlTexture.h"
#include "engine/core/Status.h"
#include "engine/ui/UiDrawList.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name for it

namespace engine {

class SdlTextCache {
 public:
  struct Entry {
    GlTexture texture;
    int pixelWidth = 0;  // the rasterised picture's size in pixels
    int pixelHeight = 0;
    // The columns the glyphs cover (a wrapped text's picture is as wide as its wrap width),
    // found only for a text drawn with a backdrop.
    bool inkKnown = false;
    int inkLeft = 0;
    int inkWidth = 0;
    // What it was made from.
    uint32_t version = 0;
    int pixelSize = 0;
    int wrapWidth = 0;
    uint64_t lastUsed = 0;
  };

  SdlTextCache() = default;
  ~SdlTextCache();
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  // Starts reading the font file on a worker, for the next Init of the same path (the window
  // and the GL driver are made meanwhile).
  static void ReadAhead(const std::string& fontPath);
  // Opens the font file; false (with a reason) when SDL_ttf or the font cannot be opened.
  [[nodiscard]] Status Init(const std::string& fontPath);
  // The picture of a text item drawn `rasterScale` pixels per item unit; null for an empty
  // text or when no font is open. `rasterised` tells whether it was made anew.
  const Entry* Get(const UiDrawItem& item, float rasterScale, bool& rasterised);
  // Ends a frame: drops the pictures of texts not drawn for a while.
  void EndFrame();
  size_t size() const { return entries_.size(); }

 private:
  // The font file's bytes, which the open font reads in place.
  std::vector<char> fontBytes_;
  TTF_Font* font_ = nullptr;
  bool ttfStarted_ = false;
  uint64_t frame_ = 1;
  std::unordered_map<uint64_t, Entry> entries_;
};

}  // namespace engine
