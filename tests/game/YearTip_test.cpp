// The intro image: the first start of a program run holds it for a second and then fades it
// out, slowly at first; every later start hides it at once; without an image it logs an error.
#include "GameFixture.h"

#include "engine/ui/Image.h"
#include "game/YearTip.h"

#include <optional>

namespace gametest {
namespace {

using engine::Color;
using engine::LogLevel;

constexpr Color kIntroColour{1.0f, 0.5f, 0.25f, 1.0f};

class YearTipTest : public GameTest {
 protected:
  // Loads a scene whose "YearTip" object holds the component and, unless told, an image.
  void LoadIntro(const std::string& scene, bool withImage = true, std::optional<float> fadeDuration = {}) {
    engine.RegisterScene(scene, [withImage, fadeDuration](engine::Scene&) {
      GameObject* o = GameObject::Create("YearTip");
      if (withImage) o->AddComponent<engine::ui::Image>().SetColor(kIntroColour);
      auto& yearTip = o->AddComponent<game::YearTip>();
      if (fadeDuration) yearTip.fadeDuration = *fadeDuration;
    });
    ASSERT_TRUE(engine.LoadSceneNow(scene));
    GameObject* o = engine.activeScene()->FindRoot("YearTip");
    image = o->GetComponent<engine::ui::Image>();
    tip = o->GetComponent<game::YearTip>();
  }
  static bool IsInit() { return GetStatic("YearTip", "isInit").get<bool>(); }
  // Runs frames until the fade has begun; the frames it took.
  int FramesUntilTheFadeBegins(int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
      engine.Frame();
      if (IsInit()) return n;
    }
    return -1;
  }

  engine::ui::Image* image = nullptr;
  game::YearTip* tip = nullptr;
};

TEST_F(YearTipTest, TheFirstStartHoldsTheImageForASecondThenFadesItSlowlyAtFirst) {
  LoadIntro("Level_1");
  // The start runs in frame 1 and schedules the fade 1 s later: 60 frames on.
  EXPECT_EQ(FramesUntilTheFadeBegins(), 61);
  EXPECT_TRUE(image->enabled());
  EXPECT_EQ(image->color(), kIntroColour) << "untouched until the fade's first step";

  // Each frame closes the share t = elapsed / 2 s of what is left: after k frames the colour
  // is the product of (1 - j/120) for j = 1..k times its start.
  double left = 1;
  for (int k = 1; k <= 30; ++k) {
    engine.Frame();
    left *= 1.0 - k / 120.0;
    SCOPED_TRACE(testing::Message() << k << " frames into the fade");
    EXPECT_NEAR(image->color().a, left, 1e-4);
    EXPECT_NEAR(image->color().r, left * kIntroColour.r, 1e-4);
    EXPECT_NEAR(image->color().b, left * kIntroColour.b, 1e-4);
    if (k == 10) {
      EXPECT_NEAR(image->color().a, 0.62, 0.01);  // after 1/6 s
    } else if (k == 20) {
      EXPECT_NEAR(image->color().a, 0.16, 0.01);  // after 1/3 s
    } else if (k == 30) {
      EXPECT_LT(image->color().a, 0.02);  // after 1/2 s
    }
  }
  EXPECT_TRUE(image->enabled());
}

TEST_F(YearTipTest, TheFadeEndsOnTransparentBlackByItsDurationAndThenDisablesTheImage) {
  struct Case {
    std::optional<float> fadeDuration;  // none: the component's own 2 s
    int frames;
    // Over 2 s the share left shrinks below the smallest float before t reaches 1, so the
    // colour reads zero a little early; shorter fades reach it exactly when t reaches 1.
    bool zeroExactlyAtTheEnd;
  };
  const Case cases[] = {{std::nullopt, 120, false}, {1.0f, 60, true}, {0.5f, 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fade of " << c.frames << " frames");
    engine::TypeRegistry::Get().ResetStatics();
    LoadIntro("Level_" + std::to_string(c.frames), true, c.fadeDuration);
    ASSERT_EQ(FramesUntilTheFadeBegins(), 61);
    int zeroAt = 0;
    for (int k = 1; k <= c.frames && !zeroAt; ++k) {
      engine.Frame();
      if (image->color() == Color{0, 0, 0, 0}) zeroAt = k;
    }
    ASSERT_NE(zeroAt, 0) << "transparent black by the end of the fade";
    if (c.zeroExactlyAtTheEnd) {
      EXPECT_EQ(zeroAt, c.frames);
    } else {
      EXPECT_GT(zeroAt, c.frames * 3 / 4);
    }
    EXPECT_TRUE(image->enabled()) << "disabled one frame after reaching zero";
    engine.Frame();
    EXPECT_FALSE(image->enabled());
    EXPECT_EQ(image->color(), (Color{0, 0, 0, 0}));
  }
}

TEST_F(YearTipTest, LaterStartsDisableTheImageAtOnce) {
  struct Case {
    const char* name;
    const char* secondScene;
  };
  const Case cases[] = {{"the level restarted", "Level_1"}, {"another level", "Level_2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    LoadIntro("Level_1");
    ASSERT_EQ(FramesUntilTheFadeBegins(), 61);
    engine.RunFrames(200);
    ASSERT_FALSE(image->enabled());

    LoadIntro(c.secondScene);
    ASSERT_TRUE(image->enabled());
    engine.Frame();
    EXPECT_FALSE(image->enabled()) << "hidden in the first frame";
    EXPECT_EQ(image->color(), kIntroColour);
    // The scheduled fade still runs on the disabled image.
    engine.RunFrames(60 + 121);
    EXPECT_EQ(image->color(), (Color{0, 0, 0, 0}));
    EXPECT_FALSE(image->enabled());
  }
}

TEST_F(YearTipTest, WithoutAnImageTheFadeLogsAnErrorAfterASecond) {
  engine::LogCapture log;
  LoadIntro("Level_1", false);
  engine.RunFrames(60);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  engine.Frame();
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  for (const auto& line : log.lines()) {
    if (line.level == LogLevel::Error) {
      EXPECT_EQ(line.text, "Image component is not assigned.");
    }
  }
  EXPECT_FALSE(IsInit()) << "no fade began, so a later intro still shows";
  engine.RunFrames(120);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace gametest
