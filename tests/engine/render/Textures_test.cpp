// The generated material textures: every name paints an opaque tileable picture.
#include "engine/render/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using engine::RgbaImage;
using engine::ProceduralTextures;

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

TEST(ProceduralTextures, EveryLookIsOpaqueAndSurfacesTileWithoutASeam) {
  ASSERT_EQ(ProceduralTextures::Names().size(), 10u);
  const int last = ProceduralTextures::kSize - 1;
  for (const std::string& name : ProceduralTextures::Names()) {
    SCOPED_TRACE(name);
    RgbaImage img = ProceduralTextures::Generate(name);
    ASSERT_EQ(img.width, ProceduralTextures::kSize);
    ASSERT_EQ(img.rgba.size(), static_cast<size_t>(img.width * img.height * 4));
    for (size_t i = 3; i < img.rgba.size(); i += 4) ASSERT_EQ(img.rgba[i], 255);
    if (!ProceduralTextures::Tiles(name)) continue;
    // Across the wrap the picture changes no more than between neighbouring texels inside it.
    for (bool columns : {true, false}) {
      double seam = EdgeDifference(img, columns, last, 0);
      double inside = EdgeDifference(img, columns, 0, 1);
      EXPECT_LE(seam, 3.0 * inside + 3.0) << (columns ? "left/right" : "top/bottom");
    }
  }
}

TEST(ProceduralTextures, LooksDifferFromEachOtherAndUnknownNamesGiveNothing) {
  const auto& names = ProceduralTextures::Names();
  std::vector<RgbaImage> images;
  for (const auto& n : names) images.push_back(ProceduralTextures::Generate(n));
  for (size_t i = 0; i < images.size(); ++i)
    for (size_t j = i + 1; j < images.size(); ++j) EXPECT_NE(images[i].rgba, images[j].rgba) << names[i] << " vs " << names[j];
  EXPECT_TRUE(ProceduralTextures::Generate("marble").empty());
  EXPECT_FALSE(ProceduralTextures::Exists("marble"));
  EXPECT_TRUE(ProceduralTextures::Exists("lined_paper"));
  EXPECT_TRUE(ProceduralTextures::Tiles("floor_tiles"));
  EXPECT_FALSE(ProceduralTextures::Tiles("window"));
  // Painting is deterministic: the same name gives the same picture.
  EXPECT_EQ(ProceduralTextures::Generate("wood").rgba, images[0].rgba);
}

}  // namespace
