// ProceduralTextures: the table of painters, the engine's generic surface looks and the tools
// painters share.
#include "engine/render/ProceduralTextures.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace engine {
namespace paint {

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
float Saturate(float t) { return std::clamp(t, 0.0f, 1.0f); }

namespace {
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
int Wrap(int i, int period) { return ((i % period) + period) % period; }
}  // namespace

float Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

float Noise(float u, float v, int px, int py, uint32_t seed) {
  float x = u * static_cast<float>(px), y = v * static_cast<float>(py);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
  float a = Hash(Wrap(x0, px), Wrap(y0, py), seed), b = Hash(Wrap(x0 + 1, px), Wrap(y0, py), seed);
  float c = Hash(Wrap(x0, px), Wrap(y0 + 1, py), seed), d = Hash(Wrap(x0 + 1, px), Wrap(y0 + 1, py), seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float Fbm(float u, float v, int px, int py, int octaves, uint32_t seed) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Noise(u, v, px << o, py << o, seed + static_cast<uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

float LineDistance(float v, int n) {
  float t = v * static_cast<float>(n);
  float f = t - std::floor(t);
  return std::min(f, 1.0f - f) / static_cast<float>(n);
}

ProceduralTextures::Painter ByTexel(TexelFunction texel) {
  return [texel](RgbaImage& img) {
    auto toByte = [](float f) { return static_cast<uint8_t>(std::lround(Saturate(f) * 255.0f)); };
    for (int y = 0; y < img.height; ++y) {
      // Row 0 is the top of the image, which is v = 1.
      float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(img.height);
      for (int x = 0; x < img.width; ++x) {
        float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(img.width);
        Rgb c = texel(u, v);
        uint8_t* p = img.Pixel(x, y);
        p[0] = toByte(c.r);
        p[1] = toByte(c.g);
        p[2] = toByte(c.b);
        p[3] = 255;
      }
    }
  };
}

}  // namespace paint

namespace {

using paint::Fbm;
using paint::LineDistance;
using paint::Mix;
using paint::Rgb;
using paint::Saturate;
using paint::Scale;

Rgb Wood(float u, float v) {
  // Grain runs along u; a wobble from noise bends the rings.
  float wobble = Fbm(u, v, 2, 8, 3, 11) * 6.0f;
  float rings = 0.5f + 0.5f * std::sin((v * 24.0f + wobble) * 6.2831853f);
  float fibre = Fbm(u, v, 32, 2, 2, 12);
  Rgb dark{0.36f, 0.22f, 0.11f}, light{0.62f, 0.42f, 0.24f};
  Rgb c = Mix(dark, light, Saturate(rings * 0.7f + fibre * 0.3f));
  return Scale(c, 0.9f + 0.2f * Fbm(u, v, 4, 4, 2, 13));
}

Rgb FloorTiles(float u, float v) {
  const int n = 4;
  int tx = static_cast<int>(u * n), ty = static_cast<int>(v * n);
  bool odd = ((tx + ty) & 1) != 0;
  Rgb tile = odd ? Rgb{0.72f, 0.70f, 0.64f} : Rgb{0.82f, 0.80f, 0.74f};
  tile = Scale(tile, 0.93f + 0.1f * Fbm(u, v, 16, 16, 3, 41));
  const float texel = 1.0f / ProceduralTextures::kSize;
  float grout = std::min(LineDistance(u, n), LineDistance(v, n));
  return Mix(Rgb{0.35f, 0.34f, 0.32f}, tile, Saturate((grout - texel) / texel));
}

Rgb Wall(float u, float v) {
  float plaster = Fbm(u, v, 8, 8, 4, 51);
  return Scale(Rgb{0.86f, 0.84f, 0.77f}, 0.92f + 0.12f * plaster);
}

Rgb Metal(float u, float v) {
  float brushed = Fbm(u, v, 2, 64, 3, 71);
  float spots = Fbm(u, v, 8, 8, 2, 72);
  return Scale(Rgb{0.62f, 0.64f, 0.67f}, 0.85f + 0.2f * brushed + 0.05f * spots);
}

Rgb Fabric(float u, float v) {
  // A plain weave: warp and weft threads alternate over and under.
  const int threads = 64;
  int tx = static_cast<int>(u * threads), ty = static_cast<int>(v * threads);
  float fu = u * threads - static_cast<float>(tx), fv = v * threads - static_cast<float>(ty);
  bool warpOnTop = ((tx + ty) & 1) == 0;
  float across = warpOnTop ? std::sin(fu * 3.14159265f) : std::sin(fv * 3.14159265f);
  Rgb base{0.30f, 0.34f, 0.45f};
  return Scale(base, 0.75f + 0.3f * across + 0.1f * Fbm(u, v, 8, 8, 2, 81));
}

struct Entry {
  std::string name;
  ProceduralTextures::Painter paint;
  bool tiles;
  // Changes whenever the name is given a painter, so that a picture painted ahead with an older
  // one is known for what it is.
  uint64_t serial = 0;
};

uint64_t NextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

struct Table {
  std::vector<Entry> entries;
  std::vector<std::string> names;

  Table() {
    struct Look {
      const char* name;
      paint::TexelFunction texel;
    };
    for (const Look& look :
         {Look{"wood", Wood}, Look{"floor_tiles", FloorTiles}, Look{"wall", Wall}, Look{"metal", Metal}, Look{"fabric", Fabric}}) {
      entries.push_back({look.name, paint::ByTexel(look.texel), true, NextSerial()});
      names.emplace_back(look.name);
    }
  }
  Entry* Find(std::string_view name) {
    for (Entry& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
};

Table& TheTable() {
  static Table table;
  return table;
}

// A look painted by `painter`: the image as the painter left it.
RgbaImage PaintWith(const ProceduralTextures::Painter& painter) {
  RgbaImage img;
  img.width = img.height = ProceduralTextures::kSize;
  img.rgba.assign(static_cast<size_t>(ProceduralTextures::kSize) * ProceduralTextures::kSize * 4, 0);
  painter(img);
  return img;
}

// Whether a painter left the image as large as it came; false (logged) when not.
bool KeptItsSize(std::string_view name, const RgbaImage& img) {
  const int k = ProceduralTextures::kSize;
  if (img.width == k && img.height == k && img.rgba.size() == static_cast<size_t>(k) * k * 4) return true;
  Log::Error("texture '{}': its painter left a {} x {} image of {} bytes, not {} x {}; drawing untextured", name, img.width,
             img.height, img.rgba.size(), k, k);
  return false;
}

// One picture of the mip chain from the one before: a linear sample at each new texel's centre,
// which for an even size is the mean of the 2 x 2 texels under it.
RgbaImage HalfSize(const RgbaImage& src) {
  RgbaImage dst;
  dst.width = std::max(1, src.width / 2);
  dst.height = std::max(1, src.height / 2);
  dst.rgba.resize(static_cast<size_t>(dst.width) * dst.height * 4);
  struct Tap {
    int a, b;
    float t;  // weight of b
  };
  auto taps = [](int from, int to) {
    std::vector<Tap> out(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
      if (from == 2 * to) {
        out[i] = {2 * i, 2 * i + 1, 0.5f};
        continue;
      }
      const float c = (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f;
      const int a = std::clamp(static_cast<int>(std::floor(c)), 0, from - 1);
      out[i] = {a, std::min(a + 1, from - 1), std::clamp(c - static_cast<float>(a), 0.0f, 1.0f)};
    }
    return out;
  };
  const std::vector<Tap> xs = taps(src.width, dst.width), ys = taps(src.height, dst.height);
  for (int y = 0; y < dst.height; ++y) {
    const Tap& ty = ys[y];
    for (int x = 0; x < dst.width; ++x) {
      const Tap& tx = xs[x];
      const uint8_t *p00 = src.Pixel(tx.a, ty.a), *p10 = src.Pixel(tx.b, ty.a);
      const uint8_t *p01 = src.Pixel(tx.a, ty.b), *p11 = src.Pixel(tx.b, ty.b);
      uint8_t* out = dst.Pixel(x, y);
      for (int c = 0; c < 4; ++c) {
        const float top = static_cast<float>(p00[c]) + (static_cast<float>(p10[c]) - static_cast<float>(p00[c])) * tx.t;
        const float bottom = static_cast<float>(p01[c]) + (static_cast<float>(p11[c]) - static_cast<float>(p01[c])) * tx.t;
        out[c] = static_cast<uint8_t>(std::lround(std::clamp(top + (bottom - top) * ty.t, 0.0f, 255.0f)));
      }
    }
  }
  return dst;
}

// What a worker leaves for a look painted ahead: its mip chain when the painter kept the
// image's size, else the image as the painter left it (logged when the look is taken).
struct Painted {
  std::vector<RgbaImage> levels;
  RgbaImage image;
};

struct Ahead {
  struct Pending {
    uint64_t serial = 0;
    std::future<Painted> painted;
  };
  std::mutex mutex;
  std::unordered_map<std::string, Pending> pending;
  // The workers (std::async: each one's future waits for it when dropped, at exit the latest).
  std::vector<std::future<void>> workers;
};

Ahead& TheAhead() {
  static Ahead ahead;
  return ahead;
}

// Forgets the look's painting ahead, once it is no longer under way: whoever replaces or removes
// a painter may then let go of what it paints with.
void DropPainting(const std::string& name) {
  std::future<Painted> painting;
  {
    Ahead& ahead = TheAhead();
    std::lock_guard lock(ahead.mutex);
    auto it = ahead.pending.find(name);
    if (it == ahead.pending.end()) return;
    painting = std::move(it->second.painted);
    ahead.pending.erase(it);
  }
  if (painting.valid()) painting.wait();
}

// A few workers are plenty: on four, the looks are painted well before the window is made.
constexpr unsigned kMaxPainters = 4;

}  // namespace

bool ProceduralTextures::Unregister(std::string_view name) {
  Table& t = TheTable();
  auto it = std::find_if(t.entries.begin(), t.entries.end(), [&](const Entry& e) { return e.name == name; });
  if (it == t.entries.end()) return false;
  DropPainting(it->name);
  t.entries.erase(it);
  t.names.erase(std::find(t.names.begin(), t.names.end(), name));
  return true;
}

const std::vector<std::string>& ProceduralTextures::Names() { return TheTable().names; }

bool ProceduralTextures::Exists(std::string_view name) { return TheTable().Find(name) != nullptr; }

bool ProceduralTextures::Tiles(std::string_view name) {
  const Entry* e = TheTable().Find(name);
  return e && e->tiles;
}

void ProceduralTextures::Register(std::string name, Painter painter, bool tiles) {
  Table& t = TheTable();
  if (Entry* e = t.Find(name)) {
    DropPainting(e->name);
    e->paint = std::move(painter);
    e->tiles = tiles;
    e->serial = NextSerial();
    return;
  }
  t.names.push_back(name);
  t.entries.push_back({std::move(name), std::move(painter), tiles, NextSerial()});
}

RgbaImage ProceduralTextures::Generate(std::string_view name) {
  const Entry* e = TheTable().Find(name);
  if (!e || !e->paint) return {};
  RgbaImage img = PaintWith(e->paint);
  if (!KeptItsSize(name, img)) return {};
  return img;
}

void ProceduralTextures::PaintAhead() {
  struct Job {
    ProceduralTextures::Painter painter;  // a copy: the table may change while it paints
    std::promise<Painted> promise;
  };
  auto jobs = std::make_shared<std::vector<Job>>();
  std::vector<std::string> started;
  Ahead& ahead = TheAhead();
  std::lock_guard lock(ahead.mutex);
  std::erase_if(ahead.workers,
                [](std::future<void>& w) { return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  for (const Entry& e : TheTable().entries) {
    if (!e.paint) continue;
    auto it = ahead.pending.find(e.name);
    if (it != ahead.pending.end() && it->second.serial == e.serial) continue;
    Job& job = jobs->emplace_back();
    job.painter = e.paint;
    ahead.pending[e.name] = {e.serial, job.promise.get_future()};
    started.push_back(e.name);
  }
  if (jobs->empty()) return;
  auto next = std::make_shared<std::atomic<size_t>>(0);
  // One core is left to the thread that asked, which goes on making the window meanwhile.
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  const size_t workers = std::min<size_t>(jobs->size(), std::min(cores - 1, kMaxPainters));
  for (size_t w = 0; w < workers; ++w) {
    try {
      ahead.workers.push_back(std::async(std::launch::async, [jobs, next] {
        for (size_t i = (*next)++; i < jobs->size(); i = (*next)++) {
          Job& job = (*jobs)[i];
          try {
            Painted p;
            p.image = PaintWith(job.painter);
            const int k = ProceduralTextures::kSize;
            if (p.image.width == k && p.image.height == k && p.image.rgba.size() == static_cast<size_t>(k) * k * 4)
              p.levels = MipLevels(std::move(p.image));
            job.promise.set_value(std::move(p));
          } catch (...) {
            job.promise.set_exception(std::current_exception());
          }
        }
      }));
    } catch (const std::system_error&) {
      // No thread to be had: the workers already started take the rest; with none, the looks
      // are painted when they are taken.
      if (w == 0)
        for (const std::string& name : started) ahead.pending.erase(name);
      break;
    }
  }
}

std::vector<RgbaImage> ProceduralTextures::TakeWithMipmaps(std::string_view name) {
  const Entry* e = TheTable().Find(name);
  if (!e || !e->paint) return {};
  std::future<Painted> painted;
  {
    Ahead& ahead = TheAhead();
    std::lock_guard lock(ahead.mutex);
    auto it = ahead.pending.find(std::string(name));
    if (it != ahead.pending.end()) {
      if (it->second.serial == e->serial) painted = std::move(it->second.painted);
      ahead.pending.erase(it);
    }
  }
  if (painted.valid()) {
    // A painter that threw does so here, as it would have painting now.
    Painted p = painted.get();
    if (p.levels.empty()) {
      KeptItsSize(name, p.image);
      return {};
    }
    return std::move(p.levels);
  }
  RgbaImage img = Generate(name);
  if (img.empty()) return {};
  return MipLevels(std::move(img));
}

std::vector<RgbaImage> MipLevels(RgbaImage image) {
  std::vector<RgbaImage> levels;
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) return levels;
  levels.push_back(std::move(image));
  while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(HalfSize(levels.back()));
  return levels;
}

}  // namespace engine
