// Camera: where world points land in the viewport, the viewport's pixels, the registered
// fields the console uses, and the choice of the main camera and of the drawing order.
#include "RenderFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/scene/TypeBuilder.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

using engine::Camera;
using engine::GameObject;
using engine::PixelRect;
using engine::Vector3;
using engine::ViewportRect;

namespace {

// Each test builds its scene inside Load and keeps raw pointers to the cameras made there, then
// changes fields on those live components and asks them again. Results therefore have to follow
// the current transform and field values, not those from when the scene was loaded.
class CameraTest : public rendertest::RenderTest {
 protected:
  CameraTest() {
    // WorldToViewportPoint takes no window size, and the expected x values below are worked out
    // for an aspect of 1280 / 720, so the shared screen size is fixed before any scene loads.
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
  }
  Camera& MakeCamera(const char* name, Vector3 position = {}, Vector3 euler = {}) {
    GameObject* o = Make(name, position);
    o->transform().SetLocalEulerAngles(euler);
    return o->AddComponent<Camera>();
  }
};

TEST_F(CameraTest, WorldPointsLandWhereALeftHandedViewPutsThem) {
  Camera* cam = nullptr;
  Load([&] { cam = &MakeCamera("Eye", {0, 1, 0}); });
  cam->fieldOfView = 60.0f;
  const float aspect = 1280.0f / 720.0f;
  // At distance d the view reaches d * halfH above its axis and d * halfH * aspect to the side.
  // With 60 degrees halfH is about 0.577, so one metre to the right at distance 4 covers 1 / (4 *
  // 0.577 * 1.778) = 0.244 of the half width, which gives x = 0.5 + 0.122 = 0.622.
  const float halfH = std::tan(glm::radians(30.0f));
  struct Case {
    const char* what;
    Vector3 euler;
    Vector3 world;
    Vector3 expected;  // viewport x, y and distance
  };
  // The eye is at height 1, so a world y of 1 is level with it. In the pitch case the point is 2 m
  // along the tilted axis: y = 1 - 0.5 * 2 = 0 and z = 1.73, which must come back as the centre at
  // distance 2.
  const Case cases[] = {
      {"straight ahead is the centre", {0, 0, 0}, {0, 1, 5}, {0.5f, 0.5f, 5}},
      {"+x is to the right", {0, 0, 0}, {1, 1, 4}, {0.5f + 0.5f * (1.0f / (4 * halfH * aspect)), 0.5f, 4}},
      {"+y is up", {0, 0, 0}, {0, 2, 4}, {0.5f, 0.5f + 0.5f * (1.0f / (4 * halfH)), 4}},
      {"the top edge at half the vertical field of view", {0, 0, 0}, {0, 1 + 10 * halfH, 10}, {0.5f, 1.0f, 10}},
      {"yaw 90 looks along +x", {0, 90, 0}, {3, 1, 0}, {0.5f, 0.5f, 3}},
      {"yaw 90: +z is on the left", {0, 90, 0}, {3, 1, 1}, {0.5f - 0.5f * (1.0f / (3 * halfH * aspect)), 0.5f, 3}},
      {"positive pitch looks down",
       {30, 0, 0},
       {0, 1 - std::sin(glm::radians(30.0f)) * 2, std::cos(glm::radians(30.0f)) * 2},
       {0.5f, 0.5f, 2}},
      {"behind the camera has a negative distance", {0, 0, 0}, {0, 1, -2}, {0.5f, 0.5f, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cam->transform().SetLocalEulerAngles(c.euler);
    Vector3 v = cam->WorldToViewportPoint(c.world);
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
    // Only points in front make the round trip back to world space. Its tolerance is wider because
    // the float error of both conversions adds up.
    if (c.expected.z > 0) {
      Vector3 back = cam->ViewportToWorldPoint(v);
      EXPECT_NEAR(glm::length(back - c.world), 0.0f, 1e-3f);
    }
  }
}

TEST_F(CameraTest, ProjectionKeepsTheVerticalFieldOfViewWhateverTheAspect) {
  Camera* cam = nullptr;
  Load([&] { cam = &MakeCamera("Eye"); });
  for (float fov : {30.0f, 50.0f, 90.0f}) {
    for (float aspect : {0.5f, 1.0f, 16.0f / 9.0f}) {
      SCOPED_TRACE(testing::Message() << "fov " << fov << " aspect " << aspect);
      cam->fieldOfView = fov;
      glm::mat4 vp = cam->ProjectionMatrix(aspect) * cam->ViewMatrix();
      float t = std::tan(glm::radians(fov * 0.5f));
      // A point on the top edge at distance 7, and below it one on the right edge. For 90 degrees
      // t is 1, so the top point is (0, 7, 7); at aspect 0.5 the right one is (3.5, 0, 7). Both
      // must reach exactly 1 after the divide by w, whatever the aspect.
      glm::vec4 top = vp * glm::vec4(0, t * 7, 7, 1);
      glm::vec4 right = vp * glm::vec4(t * aspect * 7, 0, 7, 1);
      EXPECT_NEAR(top.y / top.w, 1.0f, 1e-4f);
      EXPECT_NEAR(right.x / right.w, 1.0f, 1e-4f);
      // In front of the camera lies inside GL's depth range.
      float z = top.z / top.w;
      EXPECT_GT(z, -1.0f);
      EXPECT_LT(z, 1.0f);
    }
  }
}

TEST_F(CameraTest, ViewportRectMapsToPixels) {
  Camera* cam = nullptr;
  Load([&] { cam = &MakeCamera("Eye"); });
  struct Case {
    const char* what;
    ViewportRect rect;
    int w, h;
    PixelRect expected;
  };
  // Edges are rounded, and the size is the difference between them. In the last row 33.3 becomes
  // 33 and 66.7 becomes 67, so the width is 34, where rounding the width alone would give 33. In
  // the lower left shake -6.4 becomes -6 and 1273.6 becomes 1274, which keeps the full 1280. If
  // either side is zero or negative, both sizes become 0 while the corner stays.
  const Case cases[] = {
      {"whole window", {0, 0, 1, 1}, 1280, 720, {0, 0, 1280, 720}},
      {"right half", {0.5f, 0, 0.5f, 1}, 1280, 720, {640, 0, 640, 720}},
      {"a shake to the lower left reaches past the window", {-0.005f, -0.005f, 1, 1}, 1280, 720, {-6, -4, 1280, 720}},
      {"a shake to the upper right", {0.01f, 0.01f, 1, 1}, 1280, 720, {13, 7, 1280, 720}},
      {"zero width is empty", {0.2f, 0.2f, 0, 0.5f}, 1280, 720, {256, 144, 0, 0}},
      {"negative height is empty", {0, 0.5f, 1, -0.5f}, 1280, 720, {0, 360, 0, 0}},
      {"an odd window rounds both edges", {1.0f / 3, 0, 1.0f / 3, 1}, 100, 50, {33, 0, 34, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cam->rect = c.rect;
    EXPECT_EQ(cam->PixelRectFor(c.w, c.h), c.expected);
  }
  // Viewports side by side share their border exactly: no gap, no overlap.
  cam->rect = {0, 0, 1.0f / 3, 1};
  PixelRect left = cam->PixelRectFor(100, 50);
  cam->rect = {1.0f / 3, 0, 1.0f / 3, 1};
  EXPECT_EQ(left.x + left.width, cam->PixelRectFor(100, 50).x);
  // The projection's aspect follows the viewport, not the window.
  cam->rect = {0, 0, 0.5f, 1};
  EXPECT_NEAR(cam->AspectFor(1280, 720), 640.0f / 720.0f, 1e-6f);
  // An empty viewport has no ratio of its own (0 / 0), so the aspect falls back to the window's.
  cam->rect = {0, 0, 0, 0};
  EXPECT_NEAR(cam->AspectFor(1280, 720), 1280.0f / 720.0f, 1e-6f);
}

TEST_F(CameraTest, UnusableClipValuesLogOnceAndStillMakeAFiniteProjection) {
  Camera* cam = nullptr;
  Load([&] { cam = &MakeCamera("Eye"); });
  engine::LogCapture log;
  cam->fieldOfView = 0.0f;
  cam->nearClipPlane = -1.0f;
  // Every ordered comparison with NaN is false, so a plain "far <= near" test would let this value
  // through.
  cam->farClipPlane = std::nanf("");
  for (int i = 0; i < 3; ++i) {
    glm::mat4 p = cam->ProjectionMatrix(1.5f);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
  }
  // Three unusable fields over three calls still give a single warning, so a camera drawn each
  // frame does not flood the log.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Camera 'Eye'"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "fieldOfView"));
}

TEST_F(CameraTest, ConsoleReadsAndWritesTheRectAsAFourVector) {
  Camera* cam = nullptr;
  Load([&] { cam = &MakeCamera("Main Camera"); });
  engine::ValueContext ctx;
  EXPECT_TRUE(testsupport::IsOk(engine::SetField(*cam, "rect", engine::Json::array({0.01, -0.005, 1, 1}), ctx)));
  // Exact equality works because the JSON doubles narrow to the same floats as these literals.
  EXPECT_EQ(cam->rect, (ViewportRect{0.01f, -0.005f, 1, 1}));
  EXPECT_EQ(testsupport::FieldOf(*cam, "rect").size(), 4u);
  EXPECT_FALSE(engine::SetField(*cam, "rect", engine::Json::array({1, 2}), ctx));
  EXPECT_TRUE(testsupport::IsOk(engine::SetField(*cam, "fieldOfView", 30.0, ctx)));
  EXPECT_FLOAT_EQ(cam->fieldOfView, 30.0f);
}

// The steps build on each other: each one takes away the camera that was just the answer, by its
// component or by its whole object, until none is left and main() returns null.
TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabled) {
  Camera *a = nullptr, *b = nullptr, *c = nullptr;
  Load([&] {
    a = &MakeCamera("Overview");
    b = &MakeCamera("Tagged");
    b->gameObject().tag = "MainCamera";
    c = &MakeCamera("Tagged too");
    c->gameObject().tag = "MainCamera";
  });
  EXPECT_EQ(Camera::main(), b);  // tagged beats an earlier untagged one
  b->SetEnabled(false);
  EXPECT_EQ(Camera::main(), c);  // the next tagged one
  c->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), a);  // no tagged camera left: the first enabled one
  a->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, EnabledCamerasDrawByDepthThenByTheOrderTheyCameIn) {
  Camera *low = nullptr, *high = nullptr, *tie1 = nullptr, *tie2 = nullptr, *off = nullptr;
  // Creation order differs from the expected drawing order, so leaving out the sort would fail.
  // The ties keep the default depth, which has to lie between -1 and 5, and "Off" would come last
  // if disabled cameras were not left out.
  Load([&] {
    high = &MakeCamera("High");
    high->depth = 5;
    tie1 = &MakeCamera("Tie 1");
    low = &MakeCamera("Low");
    low->depth = -1;
    tie2 = &MakeCamera("Tie 2");
    off = &MakeCamera("Off");
    off->depth = 9;
  });
  off->SetEnabled(false);
  EXPECT_EQ(world().CamerasInDrawOrder(), (std::vector<Camera*>{low, tie1, tie2, high}));
  // A camera whose viewport lies wholly off the window draws nothing.
  tie2->rect = {1.5f, 0, 1, 1};
  engine::FramePlan plan;
  world().BuildFrame(1280, 720, plan);
  ASSERT_EQ(plan.cameras.size(), 3u);
  EXPECT_EQ(plan.cameras[0].camera, low);
  EXPECT_EQ(plan.cameras[2].camera, high);
  // No camera is tagged, so the main one is the first enabled in scene order, "High"; the
  // effects centre on its viewport.
  EXPECT_EQ(plan.postViewport, high->PixelRectFor(1280, 720));
}

TEST_F(CameraTest, UnknownClearFlagsLogOnceAndClearLikeSolidColor) {
  Camera* cam = nullptr;
  Load([&] { cam = &MakeCamera("Eye"); });
  const std::pair<const char*, engine::CameraClear> known[] = {{"SolidColor", engine::CameraClear::SolidColor},
                                                               {"Skybox", engine::CameraClear::SolidColor},
                                                               {"Depth", engine::CameraClear::Depth},
                                                               {"Nothing", engine::CameraClear::Nothing}};
  engine::LogCapture log;
  for (const auto& [name, mode] : known) {
    cam->clearFlags = name;
    EXPECT_EQ(cam->clearMode(), mode) << name;
  }
  // An empty log here shows that the known names, "Skybox" included, pass silently, and that the
  // one warning counted below comes from "Sky".
  EXPECT_EQ(log.lines().size(), 0u);
  cam->clearFlags = "Sky";
  EXPECT_EQ(cam->clearMode(), engine::CameraClear::SolidColor);
  EXPECT_EQ(cam->clearMode(), engine::CameraClear::SolidColor);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "clearFlags 'Sky'"));
}

}  // namespace
