// The camera shake: how long it lasts, what starts it, where the viewport may go, how it ends,
// and that a paused game holds it.
#include "GameFixture.h"

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "game/ShakeCamera.h"

#include <optional>

namespace gametest {
namespace {

using engine::ViewportRect;

class ShakeCameraTest : public GameTest {
 protected:
  ShakeCameraTest() {
    engine.RegisterScene("Room", [](engine::Scene&) {});
    EXPECT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
    GameObject* o = GameObject::Create("Main Camera");
    camera = &o->AddComponent<engine::Camera>();
    shaker = &o->AddComponent<game::ShakeCamera>();
    engine.Frame();  // its Start
  }

  bool Shaking() { return FieldOf(*shaker, "isshakeCamera").get<bool>(); }
  float ShakeTime() { return FieldOf(*shaker, "shakeTime").get<float>(); }
  const ViewportRect& Rect() const { return camera->rect; }

  // Runs frames until the shake ends; the number of frames it ran, or nullopt after `limit`.
  std::optional<int> FramesUntilTheEnd(int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      engine.Frame();
      if (!Shaking()) return n;
    }
    return std::nullopt;
  }

  engine::Camera* camera = nullptr;
  game::ShakeCamera* shaker = nullptr;
};

const ViewportRect kWhole{0, 0, 1, 1};

TEST_F(ShakeCameraTest, AShakeLastsTwoSecondsAndEndsOnTheWholeViewport) {
  shaker->shake();
  std::optional<int> frames = FramesUntilTheEnd();
  ASSERT_TRUE(frames);
  // 2 s of 1/60 s frames; float steps may take one frame more to use up the 2 s.
  EXPECT_GE(*frames, 120);
  EXPECT_LE(*frames, 121);
  EXPECT_EQ(Rect(), kWhole);
  // Reset for the next one.
  EXPECT_EQ(ShakeTime(), 2.0f);
  EXPECT_EQ(FieldOf(*shaker, "frameTime").get<float>(), 0.03f);
  engine.RunFrames(30);
  EXPECT_EQ(Rect(), kWhole) << "idle, nothing moves";

  shaker->shake();
  EXPECT_EQ(FramesUntilTheEnd(), frames) << "the second shake is as long as the first";
}

TEST_F(ShakeCameraTest, AShakeDuringAShakeDoesNotLengthenIt) {
  shaker->shake();
  const std::optional<int> alone = FramesUntilTheEnd();
  ASSERT_TRUE(alone);

  shaker->shake();
  engine.RunFrames(60);
  shaker->shake();
  Tap(KeyCode::F3);
  engine.RunFrames(29);
  ASSERT_TRUE(Shaking());
  std::optional<int> rest = FramesUntilTheEnd();
  ASSERT_TRUE(rest);
  EXPECT_EQ(60 + 1 + 29 + *rest, *alone);
}

TEST_F(ShakeCameraTest, KeyF3StartsAShakeAtAnyTime) {
  ASSERT_FALSE(Shaking());
  Tap(KeyCode::F3);
  EXPECT_TRUE(Shaking());
  EXPECT_NE(Rect(), kWhole) << "the first offset comes in the first frame of the shake";
  EXPECT_TRUE(FramesUntilTheEnd());
  EXPECT_EQ(Rect(), kWhole);
}

TEST_F(ShakeCameraTest, OffsetsStayWithinTheirRangeAndChangeAboutThirtyTimesASecond) {
  shaker->shake();
  int changes = 0;
  ViewportRect last = Rect();
  float lowest = 1, highest = -1;
  while (true) {
    engine.Frame();
    if (!Shaking()) break;
    const ViewportRect r = Rect();
    EXPECT_EQ(r.width, 1.0f);
    EXPECT_EQ(r.height, 1.0f);
    for (float v : {r.x, r.y}) {
      // 0.005 x (3 r - 1) for r in 0..1.
      EXPECT_GE(v, -0.005f - 1e-7f);
      EXPECT_LE(v, 0.010f + 1e-7f);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    if (r != last) ++changes;
    last = r;
  }
  EXPECT_GE(changes, 55);
  EXPECT_LE(changes, 61);
  // Not symmetric around zero: the offsets reach further right and up than left and down.
  EXPECT_LT(lowest, 0.0f);
  EXPECT_GT(highest, 0.005f);
}

TEST_F(ShakeCameraTest, AnOffsetDrawsXThenYFromTheSharedGenerator) {
  engine::Random::InitState(99);
  const float r1 = engine::Random::value();
  const float r2 = engine::Random::value();
  engine::Random::InitState(99);
  shaker->shake();
  engine.Frame();
  EXPECT_FLOAT_EQ(Rect().x, 0.005f * (3 * r1 - 1));
  EXPECT_FLOAT_EQ(Rect().y, 0.005f * (3 * r2 - 1));
}

TEST_F(ShakeCameraTest, APausedGameHoldsTheShake) {
  shaker->shake();
  engine.RunFrames(30);
  const ViewportRect held = Rect();
  const float left = ShakeTime();
  engine::Time::SetTimeScale(0);
  engine.RunFrames(120);
  EXPECT_EQ(Rect(), held);
  EXPECT_EQ(ShakeTime(), left);
  EXPECT_TRUE(Shaking());
  engine::Time::SetTimeScale(1);
  std::optional<int> rest = FramesUntilTheEnd();
  ASSERT_TRUE(rest);
  EXPECT_GE(30 + *rest, 120);
  EXPECT_LE(30 + *rest, 121);
  EXPECT_EQ(Rect(), kWhole);
}

}  // namespace
}  // namespace gametest
