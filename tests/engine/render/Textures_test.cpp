// The texture table: the engine's generic surface looks paint opaque tileable pictures, and a
// look registered by name is painted, replaced and removed by that name.
#include "engine/core/Log.h"
#include "engine/render/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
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

}  // namespace
