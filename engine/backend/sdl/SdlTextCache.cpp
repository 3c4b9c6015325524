// SdlTextCache: rasterisation of UTF-8 text (Simplified Chinese included) and the cache rules.
#include "engine/backend/sdl/SdlTextCache.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

namespace engine {
namespace {

// Pictures of texts not drawn for this many frames are dropped.
constexpr uint64_t kKeepFrames = 300;
// Bigger pictures than this are not made (a runaway font size must not take the memory).
constexpr int kMaxPixelSize = 512;
// A font file is read whole into memory; SDL reads memory of at most 2 GiB.
constexpr std::uintmax_t kMaxFontBytes = std::uintmax_t{1} << 30;

int Horizontal(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter: return TTF_WRAPPED_ALIGN_CENTER;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return TTF_WRAPPED_ALIGN_RIGHT;
    default: return TTF_WRAPPED_ALIGN_LEFT;
  }
}

// The whole font file, or why not.
Result<std::vector<char>> ReadFont(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kMaxFontBytes)
    return Result<std::vector<char>>::Fail("cannot open the font '" + path +
                                           "': " + (ec ? ec.message() : "not a font file of a usable size"));
  std::vector<char> bytes(static_cast<size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return Result<std::vector<char>>::Fail("cannot read the font '" + path + "'");
  return bytes;
}

// The font file being read on a worker for the next Init of the same path.
struct ReadAhead {
  std::mutex mutex;
  std::string path;
  std::future<Result<std::vector<char>>> bytes;
};

ReadAhead& TheReadAhead() {
  static ReadAhead ahead;
  return ahead;
}

}  // namespace

void SdlTextCache::ReadAhead(const std::string& fontPath) {
  std::lock_guard lock(TheReadAhead().mutex);
  if (TheReadAhead().path == fontPath) return;
  TheReadAhead().path = fontPath;
  TheReadAhead().bytes = std::async(std::launch::async, [fontPath] { return ReadFont(fontPath); });
}

SdlTextCache::~SdlTextCache() {
  entries_.clear();
  if (font_) TTF_CloseFont(font_);
  if (ttfStarted_) TTF_Quit();
}

Status SdlTextCache::Init(const std::string& fontPath) {
  std::string error;
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      error = std::string("SDL_ttf could not start: ") + TTF_GetError();
      return Status::Fail(error);
    }
    ttfStarted_ = true;
  }
  // FreeType reads a font in many small seeks and reads: streamed from the file through stdio
  // they took about 30 ms of the first frame's texts. The file is read whole and kept here.
  std::future<Result<std::vector<char>>> ahead;
  {
    std::lock_guard lock(TheReadAhead().mutex);
    if (TheReadAhead().path == fontPath) ahead = std::move(TheReadAhead().bytes);
    TheReadAhead().path.clear();
  }
  Result<std::vector<char>> bytes = ahead.valid() ? ahead.get() : ReadFont(fontPath);
  if (!bytes) return Status::Fail(bytes.error());
  fontBytes_ = std::move(*bytes);
  font_ = TTF_OpenFontRW(SDL_RWFromConstMem(fontBytes_.data(), static_cast<int>(fontBytes_.size())), 1, 24);
  if (!font_) {
    error = "cannot open the font '" + fontPath + "': " + TTF_GetError();
    return Status::Fail(error);
  }
  return Status::Ok();
}

const SdlTextCache::Entry* SdlTextCache::Get(const UiDrawItem& item, float rasterScale, bool& rasterised) {
  rasterised = false;
  if (!font_ || item.utf8.empty()) return nullptr;
  float size = item.fontSize * rasterScale;
  if (!std::isfinite(size) || size < 1.0f) return nullptr;
  int pixelSize = std::min(static_cast<int>(std::lround(size)), kMaxPixelSize);
  int wrapWidth = item.wrap ? std::max(1, static_cast<int>(std::lround(item.rect.w * rasterScale))) : 0;

  Entry& e = entries_[item.textKey];
  e.lastUsed = frame_;
  // A backdrop given after the picture was made needs the glyphs' columns: made again for them.
  const bool inkWanted = item.backdrop.a > 0.0f && !e.inkKnown;
  if (e.texture.id() && e.version == item.textVersion && e.pixelSize == pixelSize && e.wrapWidth == wrapWidth && !inkWanted)
    return &e;

  TTF_SetFontSize(font_, pixelSize);
  TTF_SetFontStyle(font_, item.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  TTF_SetFontWrappedAlign(font_, Horizontal(item.alignment));
  std::string text(item.utf8);
  // White on transparent: the item's colour tints it when drawn.
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), white, static_cast<Uint32>(wrapWidth))
                                       : TTF_RenderUTF8_Blended(font_, text.c_str(), white);
  if (!surface) {
    Log::Warning("text '{}': cannot be rasterised: {}", text.substr(0, 40), TTF_GetError());
    entries_.erase(item.textKey);
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
  SDL_FreeSurface(surface);
  if (!rgba) {
    entries_.erase(item.textKey);
    return nullptr;
  }
  RgbaImage img;
  img.width = rgba->w;
  img.height = rgba->h;
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < img.height; ++y)
    std::memcpy(img.Pixel(0, y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(img.width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);

  // The glyphs' columns, for a backdrop: each row is looked at from its ends only as far as
  // the widest ink so far.
  e.inkKnown = item.backdrop.a > 0.0f;
  int left = img.width, right = -1;
  for (int y = 0; e.inkKnown && y < img.height; ++y) {
    for (int x = 0; x < left; ++x)
      if (img.Pixel(x, y)[3] > 0) {
        left = x;
        break;
      }
    for (int x = img.width - 1; x > right; --x)
      if (img.Pixel(x, y)[3] > 0) {
        right = x;
        break;
      }
  }
  e.inkLeft = right >= left ? left : 0;
  e.inkWidth = right >= left ? right - left + 1 : 0;
  e.texture.Upload(img, GlTexture::Use::Interface);
  e.pixelWidth = img.width;
  e.pixelHeight = img.height;
  e.version = item.textVersion;
  e.pixelSize = pixelSize;
  e.wrapWidth = wrapWidth;
  rasterised = true;
  return &e;
}

void SdlTextCache::EndFrame() {
  std::erase_if(entries_, [&](const auto& entry) { return frame_ - entry.second.lastUsed > kKeepFrames; });
  ++frame_;
}

}  // namespace engine
