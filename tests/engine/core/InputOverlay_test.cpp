// The input overlay (a drawn advertisement or a host dialog over the game): what of the device
// still reaches the game, alone and together with the console's capture, what it lets go of when
// it shows, and the pointer it frees and gives back.
#include "support/EngineFixture.h"

#include "engine/core/Input.h"

#include <string>
#include <vector>

namespace {

using engine::CursorLockMode;
using engine::Input;
using engine::KeyCode;

class InputOverlayTest : public testsupport::EngineTest {
 protected:
  ~InputOverlayTest() override { Input::onCursorChanged = nullptr; }

  // What the game reads in the frame after one of everything came from the device.
  struct Seen {
    bool key = false, left = false, right = false, middle = false, motion = false, wheel = false, pointer = false;
    bool rawKey = false;
  };
  Seen DeviceFrame(float pointerX) {
    Input::QueueDeviceKey(KeyCode::Space, true);
    Input::QueueDeviceMouseButton(0, true);
    Input::QueueDeviceMouseButton(1, true);
    Input::QueueDeviceMouseButton(2, true);
    Input::QueueDeviceMotion(30, 10);
    Input::QueueDeviceScroll(1);
    Input::QueuePointerPosition({pointerX, 200});
    engine.Frame();
    Seen seen{Input::GetKeyDown(KeyCode::Space),    Input::GetMouseButtonDown(0),
              Input::GetMouseButtonDown(1),         Input::GetMouseButtonDown(2),
              Input::GetAxis("Mouse X") != 0.0f,    Input::GetAxis("Mouse ScrollWheel") != 0.0f,
              Input::mousePosition().x == pointerX, Input::GetKeyDownRaw(KeyCode::Space)};
    // Everything goes up again, so that the next frame starts from nothing held.
    Input::QueueDeviceKey(KeyCode::Space, false);
    for (int b = 0; b < 3; ++b) Input::QueueDeviceMouseButton(b, false);
    engine.Frame();
    return seen;
  }
};

TEST_F(InputOverlayTest, TheOverlayLetsThroughThePointerAndTheLeftButtonAndTheCaptureNothing) {
  struct Case {
    const char* name;
    bool overlay, captured;
    bool key, left, otherButtons, motion, wheel;
  };
  for (const Case c : {
           Case{"nothing over the game", false, false, true, true, true, true, true},
           Case{"overlay", true, false, false, true, false, false, false},
           Case{"console", false, true, false, false, false, false, false},
           // The console is open over the overlay: it has the device, the left button included.
           Case{"overlay and console", true, true, false, false, false, false, false},
       }) {
    SCOPED_TRACE(c.name);
    Input::SetOverlay(c.overlay);
    Input::SetCaptured(c.captured);
    engine.Frame();
    Seen seen = DeviceFrame(123.0f);
    EXPECT_EQ(seen.key, c.key);
    EXPECT_EQ(seen.left, c.left);
    EXPECT_EQ(seen.right, c.otherButtons);
    EXPECT_EQ(seen.middle, c.otherButtons);
    EXPECT_EQ(seen.motion, c.motion);
    EXPECT_EQ(seen.wheel, c.wheel);
    EXPECT_TRUE(seen.pointer) << "the pointer's position always reaches the game";
    EXPECT_TRUE(seen.rawKey) << "a press always shows up raw, so that the console still opens";
    // Scripts play on whatever covers the game.
    Input::QueueKey(KeyCode::E, true);
    Input::QueueMouseButton(1, true);
    Input::QueueMouseMotion(5, 0);
    engine.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_NE(Input::GetAxis("Mouse X"), 0.0f);
    Input::QueueKey(KeyCode::E, false);
    Input::QueueMouseButton(1, false);
    Input::SetOverlay(false);
    Input::SetCaptured(false);
    engine.Frame();
  }
}

// Each cover keeps its own rule while the other comes and goes.
TEST_F(InputOverlayTest, TheOverlayAndTheCaptureEndIndependently) {
  Input::SetOverlay(true);
  Input::SetCaptured(true);
  Input::SetCaptured(false);  // the console closes over a still shown overlay
  EXPECT_TRUE(Input::overlay());
  Seen seen = DeviceFrame(10.0f);
  EXPECT_TRUE(seen.left);
  EXPECT_FALSE(seen.key);
  EXPECT_FALSE(seen.motion);

  Input::SetCaptured(true);
  Input::SetOverlay(false);  // the overlay ends while the console is open
  EXPECT_TRUE(Input::captured());
  seen = DeviceFrame(20.0f);
  EXPECT_FALSE(seen.left);
  EXPECT_FALSE(seen.key);

  Input::SetCaptured(false);
  seen = DeviceFrame(30.0f);
  EXPECT_TRUE(seen.left);
  EXPECT_TRUE(seen.key);
  EXPECT_TRUE(seen.motion);
}

// A key or button held on the device when a cover shows would otherwise stay held for the game
// until pressed again (its release does not reach the game); what a script holds stays held.
TEST_F(InputOverlayTest, ShowingLetsGoOfWhatTheDeviceHeldButNotOfWhatAScriptHolds) {
  struct Case {
    const char* name;
    void (*cover)(bool);
  };
  for (const Case c : {Case{"overlay", Input::SetOverlay}, Case{"console", Input::SetCaptured}}) {
    SCOPED_TRACE(c.name);
    Input::QueueDeviceKey(KeyCode::W, true);
    Input::QueueDeviceMouseButton(0, true);
    Input::QueueDeviceMouseButton(1, true);
    Input::QueueKey(KeyCode::E, true);
    engine.Frame();
    ASSERT_TRUE(Input::GetKey(KeyCode::W));
    ASSERT_TRUE(Input::GetMouseButton(1));

    c.cover(true);
    c.cover(true);  // showing again lets go of nothing more
    engine.Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetKey(KeyCode::E));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::E));

    // The device's releases come while covered; uncovered, nothing is left stuck.
    Input::QueueDeviceKey(KeyCode::W, false);
    Input::QueueDeviceMouseButton(0, false);
    Input::QueueDeviceMouseButton(1, false);
    engine.Frame();
    c.cover(false);
    engine.Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::W)) << "no second release";
    Input::QueueKey(KeyCode::E, false);
    engine.Frame();
  }
}

// While covered the pointer is free and shown, whatever the game asks meanwhile; uncovered, the
// game's last request holds again. The backend hears each change once.
TEST_F(InputOverlayTest, CoversFreeThePointerAndGiveBackWhatTheGameLastAsked) {
  std::vector<std::string> told;
  Input::onCursorChanged = [&told](CursorLockMode lock, bool visible) {
    told.push_back(std::string(lock == CursorLockMode::Locked ? "locked" : "free") + (visible ? " shown" : " hidden"));
  };
  Input::SetLockState(CursorLockMode::Locked);
  Input::SetCursorVisible(false);
  told.clear();

  Input::SetOverlay(true);
  EXPECT_EQ(Input::lockState(), CursorLockMode::None);
  EXPECT_TRUE(Input::cursorVisible());
  Input::SetOverlay(true);
  engine.Frame();
  EXPECT_EQ(told, std::vector<std::string>{"free shown"});

  // The game frees the pointer and locks it again behind the overlay; the last request counts.
  Input::SetLockState(CursorLockMode::None);
  Input::SetLockState(CursorLockMode::Locked);
  EXPECT_EQ(Input::lockState(), CursorLockMode::None);
  Input::SetCaptured(true);
  Input::SetOverlay(false);
  EXPECT_EQ(Input::lockState(), CursorLockMode::None) << "the console still has the pointer";
  EXPECT_TRUE(Input::cursorVisible());
  Input::SetCaptured(false);
  EXPECT_EQ(Input::lockState(), CursorLockMode::Locked);
  EXPECT_FALSE(Input::cursorVisible());
  EXPECT_EQ(told.back(), "locked hidden");
}

}  // namespace
