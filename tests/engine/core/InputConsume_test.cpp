// Consumed presses: a press taken by a listener as the frame's input is sampled does nothing
// else, then or later (no hold, no release), while what was held before stays held, and the
// listeners run once a frame, before anything reads the input.
#include "support/EngineFixture.h"

#include "engine/core/Input.h"

#include <string>
#include <vector>

namespace {

using engine::Input;
using engine::KeyCode;

class InputConsumeTest : public testsupport::EngineTest {
 protected:
  InputConsumeTest() { Input::Reset(); }
  ~InputConsumeTest() override {
    for (int handle : handles) Input::RemovePressListener(handle);
    Input::Reset();
  }
  // Consumes every press of the frames in which `when` holds.
  void ConsumeWhile(const bool& when) {
    handles.push_back(Input::AddPressListener([&when] {
      if (when && Input::anyKeyDown()) Input::ConsumePresses();
    }));
  }
  std::vector<int> handles;
};

// What the game reads of Space and the left button, frame by frame.
struct Read {
  bool down, held, up;
};
Read Space() { return {Input::GetKeyDown(KeyCode::Space), Input::GetKey(KeyCode::Space), Input::GetKeyUp(KeyCode::Space)}; }
Read Left() { return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)}; }

TEST_F(InputConsumeTest, AConsumedPressIsNeverDownHeldOrReleasedAndTheNextPressCounts) {
  bool consuming = true;
  ConsumeWhile(consuming);
  Input::QueueKey(KeyCode::Space, true);
  Input::QueueMouseButton(0, true);
  engine.Frame();
  EXPECT_FALSE(Input::anyKeyDown());
  for (const Read& r : {Space(), Left()}) EXPECT_FALSE(r.down || r.held || r.up);
  // The console still sees the key.
  EXPECT_TRUE(Input::GetKeyDownRaw(KeyCode::Space));

  consuming = false;
  engine.Frame();  // still held on the device
  for (const Read& r : {Space(), Left()}) EXPECT_FALSE(r.down || r.held || r.up);
  Input::QueueKey(KeyCode::Space, false);
  Input::QueueMouseButton(0, false);
  engine.Frame();
  for (const Read& r : {Space(), Left()}) EXPECT_FALSE(r.down || r.held || r.up) << "the release of a consumed press";

  Input::QueueKey(KeyCode::Space, true);
  Input::QueueMouseButton(0, true);
  engine.Frame();
  for (const Read& r : {Space(), Left()}) EXPECT_TRUE(r.down && r.held);
}

TEST_F(InputConsumeTest, WhatWasHeldBeforeStaysHeldAndAPressWithinOneFrameEndsThere) {
  bool consuming = false;
  ConsumeWhile(consuming);
  Input::QueueKey(KeyCode::W, true);
  engine.Frame();
  consuming = true;
  // Space goes down and up inside the frame: nothing of it is left to hide afterwards.
  Input::QueueKey(KeyCode::Space, true);
  Input::QueueKey(KeyCode::Space, false);
  engine.Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  EXPECT_FALSE(Space().down || Space().up);
  consuming = false;
  Input::QueueKey(KeyCode::Space, true);
  engine.Frame();
  EXPECT_TRUE(Space().down);
  Input::QueueKey(KeyCode::W, false);
  engine.Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
}

// A reader of the frame's input, as any component is.
class SpaceReader : public engine::Behaviour {
 public:
  static inline int seen = 0;
  void Update() override { seen += Input::GetKeyDown(KeyCode::Space) ? 1 : 0; }
};

TEST_F(InputConsumeTest, ListenersRunBeforeAnyUpdateAndMayRemoveThemselves) {
  engine.RegisterScene("Readers", [](engine::Scene&) { engine::GameObject::Create("Reader")->AddComponent<SpaceReader>(); });
  ASSERT_TRUE(engine.LoadSceneNow("Readers"));
  SpaceReader::seen = 0;
  // Takes the first press only, then goes.
  int calls = 0;
  int self = 0;
  self = Input::AddPressListener([&] {
    ++calls;
    if (!Input::anyKeyDown()) return;
    Input::ConsumePresses();
    Input::RemovePressListener(self);
  });
  engine.Frame();
  EXPECT_EQ(calls, 1) << "once a frame, presses or not";
  for (int press = 0; press < 2; ++press) {
    Input::QueueKey(KeyCode::Space, true);
    engine.Frame();
    Input::QueueKey(KeyCode::Space, false);
    engine.Frame();
  }
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(SpaceReader::seen, 1) << "the first press was the listener's alone";
}

}  // namespace
