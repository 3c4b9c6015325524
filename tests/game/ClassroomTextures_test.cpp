// The classroom's texture looks: registered with the engine's table by the game's start-up,
// opaque, the surfaces tiling and the single pictures not, and the shipped scenes name only
// looks the renderer knows, the phone drawn as a generic rounded rectangle.
#include "GameFixture.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Image.h"
#include "game/ClassroomTextures.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::ProceduralTextures;
using engine::RgbaImage;

// The tiles flag does two jobs: it is the answer expected from ProceduralTextures::Tiles, and it
// decides whether the opposite edges of the picture are compared.
struct Look {
  const char* name;
  bool tiles;
};
// Only the game's own looks are listed; "wood" is checked apart from them, as one of the engine's.
const Look kLooks[] = {{"chalkboard", true}, {"paper", true}, {"lined_paper", true}, {"window", false}, {"screen", false}};

// Mean absolute difference of the colour channels between two columns (or rows).
double EdgeDifference(const RgbaImage& img, bool columns, int a, int b) {
  long sum = 0;
  // One loop over the width serves both directions, so the image must be square; the caller
  // asserts both sides against kSize first. Stopping at channel 3 leaves alpha out.
  for (int i = 0; i < img.width; ++i)
    for (int ch = 0; ch < 3; ++ch) {
      const uint8_t* p = columns ? img.Pixel(a, i) : img.Pixel(i, a);
      const uint8_t* q = columns ? img.Pixel(b, i) : img.Pixel(i, b);
      sum += std::abs(static_cast<int>(p[ch]) - static_cast<int>(q[ch]));
    }
  // Every position gives three samples, so a difference of 6 in each channel yields 6.0 whatever
  // the image size.
  return static_cast<double>(sum) / (img.width * 3);
}

class ClassroomTexturesTest : public GameTest {};

TEST_F(ClassroomTexturesTest, TheGameRegistersItsLooksOnceBesideTheEngines) {
  const auto& names = ProceduralTextures::Names();
  const size_t count = names.size();
  // The looks are expected to be there already, so registering again must add no name; a duplicate
  // entry would also raise the count of a look below to 2.
  game::RegisterClassroomTextures();
  EXPECT_EQ(names.size(), count);
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    EXPECT_EQ(std::count(names.begin(), names.end(), look.name), 1);
    EXPECT_EQ(ProceduralTextures::Tiles(look.name), look.tiles);
  }
  EXPECT_TRUE(ProceduralTextures::Exists("wood"));
  // A name that nobody registers shows that Exists does not simply accept everything.
  EXPECT_FALSE(ProceduralTextures::Exists("marble"));
}

TEST_F(ClassroomTexturesTest, EveryLookIsOpaqueTheSurfacesTileAndNoTwoLooksAreAlike) {
  const int last = ProceduralTextures::kSize - 1;
  std::vector<RgbaImage> images;
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    RgbaImage img = ProceduralTextures::Generate(look.name);
    ASSERT_EQ(img.width, ProceduralTextures::kSize);
    ASSERT_EQ(img.height, ProceduralTextures::kSize);
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. The
    // assertion ends the test at the first bad pixel instead of reporting thousands.
    for (size_t i = 3; i < img.rgba.size(); i += 4) ASSERT_EQ(img.rgba[i], 255);
    // A second generation must give the same bytes, so a look may not depend on random state left
    // by an earlier call.
    EXPECT_EQ(ProceduralTextures::Generate(look.name).rgba, img.rgba);
    if (look.tiles) {
      for (bool columns : {true, false}) {
        double seam = EdgeDifference(img, columns, last, 0);
        double inside = EdgeDifference(img, columns, 0, 1);
        // When a tile repeats, its last column lies beside column 0, so that step may not stand
        // out from an ordinary one. With an inside difference of 2 the seam may reach 9; the added
        // 3 leaves a nearly flat picture some room.
        EXPECT_LE(seam, 3.0 * inside + 3.0) << (columns ? "left/right" : "top/bottom");
      }
    }
    images.push_back(std::move(img));
  }
  images.push_back(ProceduralTextures::Generate("wood"));
  // Six pictures make 15 pairs. The numbers in a failure follow kLooks, with 5 for "wood".
  for (size_t i = 0; i < images.size(); ++i)
    for (size_t j = i + 1; j < images.size(); ++j) EXPECT_NE(images[i].rgba, images[j].rgba) << i << " vs " << j;
}

TEST_F(ClassroomTexturesTest, TheWindowIsSkyInsideAWhiteFrameAndTheScreenIsDarkGlass) {
  RgbaImage window = ProceduralTextures::Generate("window");
  const uint8_t* frame = window.Pixel(2, 128);
  const uint8_t* sky = window.Pixel(64, 20);
  EXPECT_GT(frame[0], 220);
  EXPECT_GT(frame[1], 220);
  EXPECT_GT(sky[2], sky[0]);  // blue above the horizon
  RgbaImage screen = ProceduralTextures::Generate("screen");
  const uint8_t* glass = screen.Pixel(30, 200);
  // The limit is on the sum, 120, so one channel may exceed 40 if the others are darker.
  EXPECT_LT(glass[0] + glass[1] + glass[2], 3 * 40);
}

// Every object of a scene, inactive ones included.
void ForEachObject(engine::Scene& scene, const std::function<void(engine::GameObject&)>& visit) {
  for (engine::GameObject* root : scene.roots()) root->ForEachInSubtree(visit);
}

TEST_F(ClassroomTexturesTest, TheShippedScenesNameOnlyLooksTheRendererKnows) {
  engine::SceneLoader::Install(engine);
  int phones = 0;
  for (const char* name : {"0_Menu", "Level_1", "Level_2", "Level_3", "Level_4", "Level_End"}) {
    SCOPED_TRACE(name);
    // This has to be an assertion: after a failed load the lines below would not be looking at the
    // scene named in the trace.
    ASSERT_TRUE(engine.LoadSceneNow(name)) << engine.lastLoadError();
    ForEachObject(*engine.activeScene(), [&](engine::GameObject& o) {
      for (auto* r : o.GetComponents<engine::MeshRenderer>())
        EXPECT_TRUE(r->texture.empty() || ProceduralTextures::Exists(r->texture)) << o.path() << ": " << r->texture;
      for (auto* image : o.GetComponents<engine::ui::Image>()) {
        const std::string& s = image->sprite;
        // "rounded" and "circle" are accepted as sprite names without asking the texture table; an
        // empty name is allowed too.
        EXPECT_TRUE(s.empty() || s == "rounded" || s == "circle" || ProceduralTextures::Exists(s)) << o.path() << ": " << s;
        if (o.name == "QteCanvas") {
          // The phone's body: a dark rounded rectangle with tighter corners than a button's.
          ++phones;
          EXPECT_EQ(s, "rounded");
          EXPECT_FLOAT_EQ(image->cornerRadius, 0.12f);
        }
      }
    });
  }
  // The checks on the phone run only where one is found, so without this total a scene that lost
  // its phone would pass unnoticed.
  EXPECT_EQ(phones, 4);  // one in each exam
}

}  // namespace
}  // namespace gametest
