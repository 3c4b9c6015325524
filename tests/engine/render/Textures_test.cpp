// The texture table: the engine's generic surface looks paint opaque tileable pictures, and a
// look registered by name is painted, replaced and removed by that name; looks painted ahead on
// workers come out as painted now unless their painter changed since; the mip chains.
#include "engine/core/Log.h"
#include "engine/render/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

using engine::ProceduralTextures;
using engine::RgbaImage;

namespace {

// Mean absolute difference of the colour channels between two columns (or rows).
double EdgeDifference(const RgbaImage& img, bool columns, int a, int b) {
  long sum = 0;
  for (int i = 0; i < img.width; ++i)
    for (int ch = 0; ch < 3; ++ch) {
      const uint8_t* p = columns ? img.Pixel(a, i) : img.Pixel(i, a);
      const uint8_t* q = columns ? img.Pixel(b, i) : img.Pixel(i, b);
      sum += std::abs(static_cast<int>(p[ch]) - static_cast<int>(q[ch]));
    }
  return static_cast<double>(sum) / (img.width * 3);
}

const char* const kEngineLooks[] = {"wood", "floor_tiles", "wall", "metal", "fabric"};

TEST(ProceduralTextures, TheEngineLooksAreOpaqueAndTileWithoutASeam) {
  const auto& names = ProceduralTextures::Names();
  ASSERT_GE(names.size(), std::size(kEngineLooks));
  const int last = ProceduralTextures::kSize - 1;
  for (size_t i = 0; i < std::size(kEngineLooks); ++i) {
    const char* name = kEngineLooks[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(names[i], name);
    EXPECT_TRUE(ProceduralTextures::Exists(name));
    EXPECT_TRUE(ProceduralTextures::Tiles(name));
    RgbaImage img = ProceduralTextures::Generate(name);
    ASSERT_EQ(img.width, ProceduralTextures::kSize);
    ASSERT_EQ(img.height, ProceduralTextures::kSize);
    ASSERT_EQ(img.rgba.size(), static_cast<size_t>(img.width * img.height * 4));
    for (size_t b = 3; b < img.rgba.size(); b += 4) ASSERT_EQ(img.rgba[b], 255);
    // Across the wrap the picture changes no more than between neighbouring texels inside it.
    for (bool columns : {true, false}) {
      double seam = EdgeDifference(img, columns, last, 0);
      double inside = EdgeDifference(img, columns, 0, 1);
      EXPECT_LE(seam, 3.0 * inside + 3.0) << (columns ? "left/right" : "top/bottom");
    }
  }
}

TEST(ProceduralTextures, TheEngineLooksDifferAndPaintTheSameEachTime) {
  std::vector<RgbaImage> images;
  for (const char* n : kEngineLooks) images.push_back(ProceduralTextures::Generate(n));
  for (size_t i = 0; i < images.size(); ++i)
    for (size_t j = i + 1; j < images.size(); ++j)
      EXPECT_NE(images[i].rgba, images[j].rgba) << kEngineLooks[i] << " vs " << kEngineLooks[j];
  EXPECT_EQ(ProceduralTextures::Generate("wood").rgba, images[0].rgba);
}

TEST(ProceduralTextures, UnknownNamesGiveNothing) {
  EXPECT_FALSE(ProceduralTextures::Exists("marble"));
  EXPECT_FALSE(ProceduralTextures::Tiles("marble"));
  EXPECT_TRUE(ProceduralTextures::Generate("marble").empty());
  EXPECT_FALSE(ProceduralTextures::Unregister("marble"));
}

TEST(ProceduralTextures, ARegisteredLookIsPaintedReplacedAndRemovedByName) {
  const size_t before = ProceduralTextures::Names().size();
  int calls = 0;
  ProceduralTextures::Register(
      "test_poster",
      [&calls](RgbaImage& img) {
        ++calls;
        // The image comes at the table's size, all zero.
        EXPECT_EQ(img.width, ProceduralTextures::kSize);
        EXPECT_EQ(img.height, ProceduralTextures::kSize);
        EXPECT_EQ(img.rgba, std::vector<uint8_t>(img.rgba.size(), 0));
        for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 3] = 255;
        img.Pixel(1, 2)[0] = 200;
      },
      false);
  ASSERT_EQ(ProceduralTextures::Names().size(), before + 1);
  EXPECT_EQ(ProceduralTextures::Names().back(), "test_poster");
  EXPECT_TRUE(ProceduralTextures::Exists("test_poster"));
  EXPECT_FALSE(ProceduralTextures::Tiles("test_poster"));
  RgbaImage img = ProceduralTextures::Generate("test_poster");
  EXPECT_EQ(calls, 1);
  ASSERT_FALSE(img.empty());
  EXPECT_EQ(img.Pixel(1, 2)[0], 200);
  EXPECT_EQ(img.Pixel(0, 0)[0], 0);
  EXPECT_EQ(img.Pixel(0, 0)[3], 255);

  // The same name again replaces the painter and its tiling, in its place.
  ProceduralTextures::Register("test_poster", [](RgbaImage& out) { out.rgba.assign(out.rgba.size(), 7); });
  EXPECT_EQ(ProceduralTextures::Names().size(), before + 1);
  EXPECT_TRUE(ProceduralTextures::Tiles("test_poster"));
  EXPECT_EQ(ProceduralTextures::Generate("test_poster").Pixel(1, 2)[0], 7);
  EXPECT_EQ(calls, 1);

  EXPECT_TRUE(ProceduralTextures::Unregister("test_poster"));
  EXPECT_FALSE(ProceduralTextures::Exists("test_poster"));
  EXPECT_TRUE(ProceduralTextures::Generate("test_poster").empty());
  EXPECT_EQ(ProceduralTextures::Names().size(), before);
  EXPECT_TRUE(ProceduralTextures::Exists("wood"));
}

TEST(ProceduralTextures, APainterThatResizesTheImageIsRefusedWithAnError) {
  ProceduralTextures::Register("test_shrunk", [](RgbaImage& img) {
    img.width = img.height = 4;
    img.rgba.assign(4 * 4 * 4, 255);
  });
  engine::LogCapture log;
  EXPECT_TRUE(ProceduralTextures::Generate("test_shrunk").empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "texture 'test_shrunk': its painter left a 4 x 4 image"));
  ProceduralTextures::Unregister("test_shrunk");
}

engine::paint::Rgb Gradient(float u, float v) { return {u, v, 2.0f * u - 0.5f}; }

TEST(ProceduralTextures, ATexelPainterSamplesTexelCentresWithVUpAndClamps) {
  ProceduralTextures::Register("test_gradient", engine::paint::ByTexel(Gradient));
  RgbaImage img = ProceduralTextures::Generate("test_gradient");
  ProceduralTextures::Unregister("test_gradient");
  ASSERT_FALSE(img.empty());
  const int last = ProceduralTextures::kSize - 1;
  // Top-left: u near 0, v near 1; bottom-right: u near 1, v near 0.
  EXPECT_EQ(img.Pixel(0, 0)[0], 0);
  EXPECT_EQ(img.Pixel(0, 0)[1], 255);
  EXPECT_EQ(img.Pixel(last, last)[0], 255);
  EXPECT_EQ(img.Pixel(last, last)[1], 0);
  // The blue channel runs from below 0 to above 1 across: clamped at both ends.
  EXPECT_EQ(img.Pixel(0, 0)[2], 0);
  EXPECT_EQ(img.Pixel(last, 0)[2], 255);
  EXPECT_EQ(img.Pixel(last / 2, 0)[2], 127);
  EXPECT_EQ(img.Pixel(last / 2, 0)[3], 255);
}

// A picture of `width` x `height` whose red channel holds `reds`, row by row; opaque.
RgbaImage Reds(int width, int height, const std::vector<int>& reds) {
  RgbaImage img;
  img.width = width;
  img.height = height;
  img.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  for (size_t i = 0; i < reds.size(); ++i) {
    img.rgba[i * 4] = static_cast<uint8_t>(reds[i]);
    img.rgba[i * 4 + 3] = 255;
  }
  return img;
}

TEST(MipLevels, EachLevelHalvesDownToOneTexel) {
  struct Case {
    int width, height;
    std::vector<std::pair<int, int>> sizes;
  };
  const Case cases[] = {
      {256, 256, {{256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
      {5, 3, {{5, 3}, {2, 1}, {1, 1}}},
      {1, 4, {{1, 4}, {1, 2}, {1, 1}}},
      {1, 1, {{1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<RgbaImage> levels = engine::MipLevels(Reds(c.width, c.height, {}));
    ASSERT_EQ(levels.size(), c.sizes.size());
    for (size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i].width, c.sizes[i].first) << "level " << i;
      EXPECT_EQ(levels[i].height, c.sizes[i].second) << "level " << i;
      EXPECT_EQ(levels[i].rgba.size(), static_cast<size_t>(levels[i].width) * levels[i].height * 4) << "level " << i;
    }
  }
  EXPECT_TRUE(engine::MipLevels(RgbaImage{}).empty());
  // A picture whose bytes do not match its size is no picture.
  RgbaImage broken = Reds(4, 4, {});
  broken.rgba.resize(10);
  EXPECT_TRUE(engine::MipLevels(broken).empty());
}

TEST(MipLevels, ATexelIsTheMeanOfTheTexelsUnderIt) {
  // 4 x 2: the left 2 x 2 block means 1.5 (rounded up), the right one 100; then the mean of both.
  std::vector<RgbaImage> levels = engine::MipLevels(Reds(4, 2, {0, 1, 100, 50, 2, 3, 150, 100}));
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[1].Pixel(0, 0)[0], 2);
  EXPECT_EQ(levels[1].Pixel(1, 0)[0], 100);
  EXPECT_EQ(levels[1].Pixel(0, 0)[3], 255);
  EXPECT_EQ(levels[2].Pixel(0, 0)[0], 51);
  // An odd size samples at the new texel's centre: the middle of three.
  levels = engine::MipLevels(Reds(3, 1, {10, 90, 250}));
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].Pixel(0, 0)[0], 90);
  // A repeating look stays flat where it was flat.
  levels = engine::MipLevels(ProceduralTextures::Generate("wall"));
  for (size_t b = 3; b < levels.back().rgba.size(); b += 4) EXPECT_EQ(levels.back().rgba[b], 255);
}

TEST(ProceduralTextures, ALookPaintedAheadIsThePictureItWouldBeNowUnlessItsPainterChanged) {
  std::atomic<int> calls = 0;
  ProceduralTextures::Register("test_ahead", [&calls](RgbaImage& img) {
    ++calls;
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
      img.rgba[i] = 40;
      img.rgba[i + 3] = 255;
    }
  });
  ProceduralTextures::PaintAhead();
  // Asked again before it is taken, it is not painted a second time.
  ProceduralTextures::PaintAhead();
  std::vector<RgbaImage> levels = ProceduralTextures::TakeWithMipmaps("test_ahead");
  ASSERT_EQ(levels.size(), 9u);
  EXPECT_EQ(levels[0].rgba, ProceduralTextures::Generate("test_ahead").rgba);
  EXPECT_EQ(levels[8].Pixel(0, 0)[0], 40);
  EXPECT_EQ(calls, 2);  // ahead, and Generate just now
  // Once taken it is painted anew the next time.
  EXPECT_EQ(ProceduralTextures::TakeWithMipmaps("test_ahead").size(), 9u);
  EXPECT_EQ(calls, 3);

  // Replaced after it was painted ahead: the new painter's picture.
  ProceduralTextures::PaintAhead();
  ProceduralTextures::Register("test_ahead", [](RgbaImage& img) { img.rgba.assign(img.rgba.size(), 200); });
  levels = ProceduralTextures::TakeWithMipmaps("test_ahead");
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels[0].Pixel(5, 5)[0], 200);

  // Removed after it was painted ahead: nothing.
  ProceduralTextures::PaintAhead();
  ASSERT_TRUE(ProceduralTextures::Unregister("test_ahead"));
  EXPECT_TRUE(ProceduralTextures::TakeWithMipmaps("test_ahead").empty());
  EXPECT_TRUE(ProceduralTextures::TakeWithMipmaps("marble").empty());
}

TEST(ProceduralTextures, APainterThatResizesTheImageAheadIsRefusedWhenTaken) {
  ProceduralTextures::Register("test_shrunk_ahead", [](RgbaImage& img) {
    img.width = img.height = 4;
    img.rgba.assign(4 * 4 * 4, 255);
  });
  ProceduralTextures::PaintAhead();
  engine::LogCapture log;
  EXPECT_TRUE(ProceduralTextures::TakeWithMipmaps("test_shrunk_ahead").empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "texture 'test_shrunk_ahead': its painter left a 4 x 4 image"));
  ProceduralTextures::Unregister("test_shrunk_ahead");
}

}  // namespace
