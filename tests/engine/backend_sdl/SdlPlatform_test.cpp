// The SDL platform: window events become engine input, screenshots, and the headless
// platform's refusals.
#include "SdlFixture.h"

#include "engine/backend/null/NullPlatform.h"
#include "engine/backend/sdl/PointerMotion.h"
#include "engine/backend/sdl/SdlKeyMap.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <vector>

using engine::Input;
using engine::KeyCode;

namespace {

class SdlPlatformTest : public sdltest::SdlTest {
 protected:
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Event Key(Uint32 type, SDL_Keycode sym, SDL_Scancode sc, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
  }
  static SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  }
};

// Keys go by their place on the keyboard, named as on a US keyboard; what a layout prints on
// the key (the key code SDL reports beside the scan code) does not change which key it is.
TEST_F(SdlPlatformTest, KeysMapByPlaceWhateverTheLayout) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode sc;
    KeyCode expected;
  };
  const Case cases[] = {
      {"US W", SDLK_w, SDL_SCANCODE_W, KeyCode::W},
      {"US E", SDLK_e, SDL_SCANCODE_E, KeyCode::E},
      {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KeyCode::Space},
      {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KeyCode::Escape},
      {"F2", SDLK_F2, SDL_SCANCODE_F2, KeyCode::F2},
      {"F3", SDLK_F3, SDL_SCANCODE_F3, KeyCode::F3},
      {"US 1", SDLK_1, SDL_SCANCODE_1, KeyCode::Alpha1},
      {"US 4", SDLK_4, SDL_SCANCODE_4, KeyCode::Alpha4},
      {"US 0", SDLK_0, SDL_SCANCODE_0, KeyCode::Alpha0},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KeyCode::Return},
      // A layout whose key left of 1 is no back quote still opens the console.
      {"German ^", SDLK_CARET, SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
      {"French \u00b2", 0xB2, SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
      // A French keyboard: Z where W is, A where Q is, Q where A is, W where Z is, and the
      // digits shifted on the top row.
      {"French Z", SDLK_z, SDL_SCANCODE_W, KeyCode::W},
      {"French A", SDLK_a, SDL_SCANCODE_Q, KeyCode::Q},
      {"French Q", SDLK_q, SDL_SCANCODE_A, KeyCode::A},
      {"French W", SDLK_w, SDL_SCANCODE_Z, KeyCode::Z},
      {"French &", SDLK_AMPERSAND, SDL_SCANCODE_1, KeyCode::Alpha1},
      {"French ', key 4", SDLK_QUOTE, SDL_SCANCODE_4, KeyCode::Alpha4},
      {"French E", SDLK_e, SDL_SCANCODE_E, KeyCode::E},
      // A key with no known place (a virtual keyboard's) goes by its meaning.
      {"placeless e", SDLK_e, SDL_SCANCODE_UNKNOWN, KeyCode::E},
      {"the phone's back key", SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, KeyCode::Escape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Push(Key(SDL_KEYDOWN, c.sym, c.sc));
    engine.RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(c.expected));
    Push(Key(SDL_KEYUP, c.sym, c.sc));
    engine.RunFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(c.expected));
    EXPECT_FALSE(Input::GetKey(c.expected));
  }
  // French M sits where a US semicolon does, a place the game has no key for.
  Push(Key(SDL_KEYDOWN, SDLK_m, SDL_SCANCODE_SEMICOLON));
  engine.RunFrames(1);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::M));
  EXPECT_FALSE(Input::anyKeyDown());
  Push(Key(SDL_KEYUP, SDLK_m, SDL_SCANCODE_SEMICOLON));
  engine.RunFrames(1);
}

// What is typed follows the layout: on a French keyboard the key in W's place is the game's W
// but types "z" into the console.
TEST_F(SdlPlatformTest, TypedTextFollowsTheLayoutWhileKeysGoByPlace) {
  Push(Key(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_W));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "z");
  Push(text);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Z));
  EXPECT_EQ(Input::inputString(), "z");
  ASSERT_EQ(Input::typed().size(), 2u);
  EXPECT_EQ(Input::typed()[0].key, KeyCode::W);
  EXPECT_EQ(Input::typed()[1].text, "z");
  Push(Key(SDL_KEYUP, SDLK_z, SDL_SCANCODE_W));
  engine.RunFrames(1);
}

// While the window runs, texts that name a letter's place can ask what the layout in use
// prints there (whatever layout this machine has, a letter place prints something); other keys
// keep the game's own names.
TEST_F(SdlPlatformTest, LetterPlacesAreNamedByTheLayoutInUse) {
  ASSERT_TRUE(Input::layoutLabel);
  for (int k = static_cast<int>(KeyCode::A); k <= static_cast<int>(KeyCode::Z); ++k) {
    const auto key = static_cast<KeyCode>(k);
    SCOPED_TRACE(engine::KeyName(key));
    EXPECT_FALSE(Input::layoutLabel(key).empty());
    EXPECT_EQ(Input::layoutLabel(key), engine::SdlKeyMap::LayoutLabel(key));
  }
  for (KeyCode other : {KeyCode::Alpha1, KeyCode::Space, KeyCode::Escape, KeyCode::F3, KeyCode::None})
    EXPECT_EQ(Input::layoutLabel(other), "") << engine::KeyName(other);
  EXPECT_EQ(engine::SdlKeyMap::LetterScancode(KeyCode::W), SDL_SCANCODE_W);
  EXPECT_EQ(engine::SdlKeyMap::LetterScancode(KeyCode::Alpha1), SDL_SCANCODE_UNKNOWN);

  // A layout switched while the game runs is told, so that texts naming keys follow it.
  const uint32_t before = Input::layoutVersion();
  SDL_Event switched{};
  switched.type = SDL_KEYMAPCHANGED;
  Push(switched);
  engine.RunFrames(1);
  EXPECT_GT(Input::layoutVersion(), before);
}

TEST_F(SdlPlatformTest, LosingTheFocusReleasesHeldKeysAndButtons) {
  Push(Key(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W));
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_RIGHT;
  down.button.x = 100;
  down.button.y = 50;
  Push(down);
  engine.RunFrames(1);
  ASSERT_TRUE(Input::GetKey(KeyCode::W));
  ASSERT_TRUE(Input::GetMouseButton(1));
  // Auto-repeat adds nothing: the key is already down.
  Push(Key(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W, 1));
  engine.RunFrames(1);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  // The key-up happens in another window; we only hear that the focus went.
  Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  engine.RunFrames(1);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_FALSE(engine::Screen::hasFocus);
  Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  engine.RunFrames(1);
  EXPECT_TRUE(engine::Screen::hasFocus);
}

TEST_F(SdlPlatformTest, PointerWheelTextAndTouchBecomeInput) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 300;
  motion.motion.y = 200;
  motion.motion.xrel = 12;
  motion.motion.yrel = -5;
  Push(motion);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2.0f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(wheel);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "get Time.timeScale");
  Push(text);
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.2f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.5f);  // moving up the screen is positive
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
  EXPECT_EQ(Input::mousePosition(), engine::Vector2(300, 200));
  EXPECT_EQ(Input::inputString(), "get Time.timeScale");

  // A flipped wheel reports the other way round.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Push(wheel);
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -0.2f);

  // One finger is the left button at its place; a second finger is ignored.
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  Push(finger);
  SDL_Event other = finger;
  other.tfinger.fingerId = 8;
  other.tfinger.x = 0.9f;
  Push(other);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), engine::Vector2(640, 180));
  other.type = SDL_FINGERUP;
  Push(other);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButton(0));
  finger.type = SDL_FINGERUP;
  Push(finger);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(SdlPlatformTest, PointerLockHoldsThePointerAtTheCentre) {
  Input::SetLockState(engine::CursorLockMode::Locked);
  Input::SetCursorVisible(false);
  engine.RunFrames(engine::PointerMotion::kSettlePumps);  // past the warps of the change
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 10;
  motion.motion.xrel = 30;
  Push(motion);
  engine.RunFrames(1);
  EXPECT_EQ(Input::mousePosition(), engine::Vector2(640, 360));
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  Input::SetLockState(engine::CursorLockMode::None);
  Input::SetCursorVisible(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  motion.motion.x = 10;
  Push(motion);
  engine.RunFrames(1);
  EXPECT_EQ(Input::mousePosition(), engine::Vector2(10, 10));
}

// The console reads typing as it came: every key event (repeats too) and the text, in order.
// While it has the device, the mouse's buttons do not reach the game.
TEST_F(SdlPlatformTest, TypingArrivesInOrderWithRepeatsAndCaptureTakesTheMouse) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "ab");
  Push(text);
  Push(Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE));
  Push(Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 1));
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "c");
  Push(text);
  engine.RunFrames(1);
  const std::vector<engine::TypedInput>& typed = Input::typed();
  ASSERT_EQ(typed.size(), 4u);
  EXPECT_EQ(typed[0].text, "ab");
  EXPECT_EQ(typed[1].key, KeyCode::Backspace);
  EXPECT_EQ(typed[2].key, KeyCode::Backspace);
  EXPECT_EQ(typed[3].text, "c");
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace)) << "pressed once";
  Push(Key(SDL_KEYUP, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE));

  Input::SetCaptured(true);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_LEFT;
  button.button.x = 100;
  button.button.y = 50;
  Push(button);
  engine.RunFrames(1);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  button.type = SDL_MOUSEBUTTONUP;
  Push(button);
  Input::SetCaptured(false);
  engine.RunFrames(1);
}

// The window system reports the warps of a lock change as motion; none of it may turn the view,
// and real movement reads again once they are through.
TEST_F(SdlPlatformTest, ChangingThePointerLockIsNoMovement) {
  struct Warp {
    int x, y, xrel, yrel;
  };
  struct Case {
    const char* what;
    engine::CursorLockMode to;
    std::vector<Warp> warps;
  };
  const Case cases[] = {
      {"freed: our warp to the centre", engine::CursorLockMode::None, {{640, 360, 380, 120}}},
      {"freed: SDL's warp back, then ours", engine::CursorLockMode::None, {{900, 500, 260, 140}, {640, 360, -260, -140}}},
      {"freed: SDL's warp back only", engine::CursorLockMode::None, {{1000, 200, 360, -160}}},
      {"locked: a warp to the centre", engine::CursorLockMode::Locked, {{640, 360, -300, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input::SetLockState(c.to == engine::CursorLockMode::None ? engine::CursorLockMode::Locked : engine::CursorLockMode::None);
    engine.RunFrames(engine::PointerMotion::kSettlePumps + 1);
    Input::SetLockState(c.to);
    for (const Warp& w : c.warps) {
      SDL_Event m{};
      m.type = SDL_MOUSEMOTION;
      m.motion.x = w.x;
      m.motion.y = w.y;
      m.motion.xrel = w.xrel;
      m.motion.yrel = w.yrel;
      Push(m);
    }
    engine.RunFrames(1);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
    engine.RunFrames(engine::PointerMotion::kSettlePumps);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    const Warp& last = c.warps.back();
    m.motion.x = last.x + 10;
    m.motion.y = last.y;
    m.motion.xrel = 10;
    Push(m);
    engine.RunFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f) << "real movement after the change";
  }
  Input::SetLockState(engine::CursorLockMode::None);
}

TEST_F(SdlPlatformTest, ScreenshotsAreWrittenOnlyWhenThereIsAFrame) {
  const std::string path = ScreenshotPath("render_platform_shot.png");
  std::remove(path.c_str());
  std::string error;
  error = platform_->SaveScreenshot(path).error();
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("no frame"), std::string::npos) << error;
  Load([&] { CameraLookingAt({0, 0, -3}, {0, 0, 0}); });
  engine.RunFrames(1);
  error.clear();
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(path)));
  std::ifstream png(path, std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  error = platform_->SaveScreenshot("/nonexistent-folder/shot.png").error();
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

TEST_F(SdlPlatformTest, ResizingTheWindowResizesTheFrame) {
  Load([&] { CameraLookingAt({0, 0, -3}, {0, 0, 0}); });
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 800, 600);
  // The window system answers in its own time; a few frames are plenty.
  for (int i = 0; i < 20 && engine::Screen::width != 800; ++i) {
    SDL_Delay(5);
    engine.RunFrames(1);
  }
  EXPECT_EQ(engine::Screen::width, 800);
  EXPECT_EQ(engine::Screen::height, 600);
  engine.RunFrames(1);
  engine::RgbaImage f = Frame();
  EXPECT_EQ(f.width, 800);
  EXPECT_EQ(f.height, 600);
  EXPECT_FLOAT_EQ(engine::Camera::main()->aspect(), 800.0f / 600.0f);
}

// The window says how large the screen is: a size written by anyone else (a console `set`)
// holds only until the next frame is drawn.
TEST_F(SdlPlatformTest, TheScreenIsAsLargeAsTheWindow) {
  EXPECT_EQ(engine::Screen::width, 1280);
  EXPECT_EQ(engine::Screen::height, 720);
  engine::Screen::width = 100;
  engine::Screen::height = 50;
  engine.RunFrames(1);
  EXPECT_EQ(engine::Screen::width, 1280);
  EXPECT_EQ(engine::Screen::height, 720);
  EXPECT_EQ(Frame().width, 1280);
}

TEST(NullPlatform, RunsWithoutAWindowAndRefusesScreenshots) {
  engine::Engine engine;
  auto platform = engine::CreateNullPlatform();
  std::string error;
  ASSERT_TRUE(testsupport::IsOk(platform->Init({})));
  ASSERT_NE(engine.FindSystem<engine::Renderer>(), nullptr);
  engine.RunFrames(2);
  error = platform->SaveScreenshot("shot.png").error();
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("shot.png"), std::string::npos);
  EXPECT_NE(error.find("headless"), std::string::npos);
  EXPECT_FALSE(engine.FindSystem<engine::Renderer>()->CaptureLastFrame().ok());
  EXPECT_FALSE(platform->quitRequested());
  platform->RequestQuit();
  EXPECT_TRUE(platform->quitRequested());
}

// Headless, the screen is the size the platform was made with, from its first frame on.
TEST(NullPlatform, TheScreenIsTheSizeItWasMadeWith) {
  struct Case {
    int width, height;
    bool fullscreen;
  };
  for (const Case& c : {Case{1280, 720, false}, Case{800, 600, true}, Case{64, 4096, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    engine::Engine engine;
    engine::Screen::width = engine::Screen::height = 1;
    engine::PlatformOptions options;
    options.width = c.width;
    options.height = c.height;
    options.fullscreen = c.fullscreen;
    auto platform = engine::CreateNullPlatform();
    std::string error;
    ASSERT_TRUE(testsupport::IsOk(platform->Init(options)));
    engine.SetPlatform(std::move(platform));
    const engine::UiDrawList& list = engine.GetSystem<engine::UiSystem>().drawList();
    engine.RunFrames(2);
    EXPECT_EQ(engine::Screen::width, c.width);
    EXPECT_EQ(engine::Screen::height, c.height);
    EXPECT_EQ(engine::Screen::fullScreen, c.fullscreen);
    EXPECT_EQ(list.screenWidth, c.width);
  }
}

TEST(NullPlatform, LaysOutTheInterfaceEveryFrameAsAWindowWould) {
  engine::Engine engine;
  engine.SetFixedStep(1.0 / 60.0);
  auto platform = engine::CreateNullPlatform();
  std::string error;
  ASSERT_TRUE(testsupport::IsOk(platform->Init({})));
  engine::ui::Text* text = nullptr;
  engine.RegisterScene("HUD", [&](engine::Scene&) {
    engine::GameObject* canvas = engine::GameObject::Create("HUD");
    canvas->AddComponent<engine::ui::Canvas>();
    engine::GameObject* label = engine::GameObject::Create("Answered", &canvas->transform());
    label->AddComponent<engine::ui::RectTransform>();
    text = &label->AddComponent<engine::ui::Text>();
    text->SetText("已回答：0/10");
  });
  ASSERT_TRUE(engine.LoadSceneNow("HUD"));
  engine.RunFrames(1);
  const engine::UiDrawList& list = engine.GetSystem<engine::UiSystem>().drawList();
  EXPECT_EQ(list.screenWidth, engine::Screen::width);
  ASSERT_EQ(list.ItemCount(), 1u);
  text->SetText("已回答：1/10");
  engine.RunFrames(1);
  EXPECT_EQ(list.canvases.at(0).items.at(0).utf8, "已回答：1/10");
}

}  // namespace

TEST_F(SdlPlatformTest, VsyncIsSwitchedOnTheWindowsContext) {
  // The fixture's window opens without it.
  EXPECT_FALSE(platform_->vsync());
  // A driver that cannot switch keeps what it had and says so once, however often it is asked.
  engine::LogCapture log;
  for (bool on : {true, false, true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    const bool before = platform_->vsync();
    const int refusals = log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Info);
    platform_->SetVsync(on);
    const bool refused = log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Info) > refusals;
    EXPECT_EQ(platform_->vsync(), refused ? before : on);
  }
  EXPECT_LE(log.Count(engine::LogLevel::Warning), 1);
}
