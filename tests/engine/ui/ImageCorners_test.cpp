// An image's rounded corners: the radius, a fraction of the shorter side, is authored on the
// image, carried into its draw item (clamped to 0..0.5) and left alone for other sprites.
#include "UiFixture.h"

#include <cmath>
#include <limits>

namespace uitest {
namespace {

class ImageCornersTest : public UiTest {
 protected:
  // The corner radius of the one quad drawn for `image`.
  float DrawnRadius(ui::Image& image) {
    const auto& list = ui().BuildDrawList(1920, 1080);
    for (const auto& canvas : list.canvases)
      for (const auto& item : canvas.items)
        if (item.kind == engine::UiDrawKind::Quad && item.sprite == image.sprite) return item.cornerRadius;
    ADD_FAILURE() << "no quad drawn for sprite '" << image.sprite << "'";
    return -1.0f;
  }
};

TEST_F(ImageCornersTest, TheRadiusIsAuthoredOnTheImageAndReachesTheDrawItem) {
  GameObject* canvas = MakeCanvas("Canvas");
  auto& image = *MakeImage("Phone", canvas, {0, 0}, {560, 940})->GetComponent<ui::Image>();
  image.sprite = "rounded";
  EXPECT_FLOAT_EQ(image.cornerRadius, 0.2f);
  EXPECT_FLOAT_EQ(DrawnRadius(image), 0.2f);

  engine::ValueContext ctx;
  EXPECT_TRUE(testsupport::IsOk(engine::SetField(image, "cornerRadius", 0.12, ctx)));
  EXPECT_FLOAT_EQ(image.cornerRadius, 0.12f);
  EXPECT_FLOAT_EQ(DrawnRadius(image), 0.12f);
  const engine::FieldInfo* field = engine::TypeRegistry::Get().Find("Image")->FindField("cornerRadius");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->authored);
}

TEST_F(ImageCornersTest, RadiiOutsideZeroToAHalfAreDrawnClamped) {
  GameObject* canvas = MakeCanvas("Canvas");
  auto& image = *MakeImage("Badge", canvas, {0, 0}, {100, 40})->GetComponent<ui::Image>();
  image.sprite = "rounded";
  const struct {
    float authored, drawn;
  } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {0.9f, 0.5f}, {-0.3f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.authored);
    image.cornerRadius = c.authored;
    EXPECT_FLOAT_EQ(DrawnRadius(image), c.drawn);
  }
}

}  // namespace
}  // namespace uitest
