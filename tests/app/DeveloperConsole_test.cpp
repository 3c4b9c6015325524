// The developer console overlay: it owns the pointer only while open, takes the device's input
// for itself, edits its line from the typed stream in order, and scrolls its output.
#include "support/EngineFixture.h"

#include "engine/core/Input.h"
#include "engine/devconsole/DeveloperConsole.h"
#include "engine/runtime/EngineTypes.h"

#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Drives one console overlay through whole engine frames and checks what the game, the cursor
// callback and the overlay's own line and output then show. A test queues input or flips the
// console open, runs a frame so that the change takes effect, and reads the result afterwards. The
// cursor callback records the last lock and visibility it was handed, so a test can compare what
// `Input` reports with what a backend would have applied. The console is created in the
// constructor and starts out closed for the tests, which open it themselves.
class DeveloperConsoleTest : public testsupport::EngineTest {
 protected:
  DeveloperConsoleTest() {
    RegisterEngineTypes();
    // The callback writes into this fixture, so it has to be gone before the fixture's members
    // are; the destructor clears it for that reason.
    Input::onCursorChanged = [this](CursorLockMode lock, bool visible) {
      told = lock;
      toldVisible = visible;
    };
    console = &DeveloperConsole::Create();
    engine.RunFrames(1);
  }
  ~DeveloperConsoleTest() override { Input::onCursorChanged = nullptr; }

  DeveloperConsole* console = nullptr;
  // Empty until the callback first fires, so a comparison with a lock mode fails if nothing was
  // ever told.
  std::optional<CursorLockMode> told;  // what the backend was last told to apply
  bool toldVisible = true;
};

// The cases share one console, so a case sets its own lock and visibility before opening. Take
// "free, the game locks it": the request made while open must leave both `lockState()` and the
// callback at None, and must show up as Locked in the frame after closing. The request is
// therefore remembered, not dropped and not applied early.
TEST_F(DeveloperConsoleTest, WhileOpenThePointerIsFreeAfterwardsTheGamesLastRequestHolds) {
  struct Case {
    const char* what;
    CursorLockMode before;
    std::optional<CursorLockMode> askedWhileOpen;
    CursorLockMode after;
  };
  const Case cases[] = {
      {"locked, nothing asked", CursorLockMode::Locked, std::nullopt, CursorLockMode::Locked},
      {"locked, the game frees it", CursorLockMode::Locked, CursorLockMode::None, CursorLockMode::None},
      {"free, the game locks it", CursorLockMode::None, CursorLockMode::Locked, CursorLockMode::Locked},
      {"free, nothing asked", CursorLockMode::None, std::nullopt, CursorLockMode::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input::SetLockState(c.before);
    // Visibility is paired with the lock throughout: shown exactly when the mode is None. The last
    // check of the loop relies on that pairing.
    Input::SetCursorVisible(c.before == CursorLockMode::None);
    engine.RunFrames(1);
    console->SetOpen(true);
    engine.RunFrames(1);
    if (c.askedWhileOpen) {
      Input::SetLockState(*c.askedWhileOpen);
      Input::SetCursorVisible(*c.askedWhileOpen == CursorLockMode::None);
    }
    engine.RunFrames(1);
    EXPECT_EQ(Input::lockState(), CursorLockMode::None) << "the console's pointer is free";
    EXPECT_EQ(told, CursorLockMode::None);
    EXPECT_TRUE(toldVisible);
    console->SetOpen(false);
    engine.RunFrames(1);
    EXPECT_EQ(Input::lockState(), c.after);
    EXPECT_EQ(told, c.after);
    EXPECT_EQ(toldVisible, c.after == CursorLockMode::None);
  }
}

// Open, the console has the device: nothing of the keyboard, the buttons, the movement or
// the wheel reaches the game. Scripted input still does.
TEST_F(DeveloperConsoleTest, WhileOpenNothingOfTheDeviceReachesTheGame) {
  console->SetOpen(true);
  engine.RunFrames(1);
  Input::QueueDeviceMouseButton(0, true);
  Input::QueueDeviceMouseButton(1, true);
  Input::QueueDeviceKey(KeyCode::Space, true);
  Input::QueueDeviceMotion(40, 0);
  Input::QueueDeviceScroll(1);
  engine.RunFrames(1);
  // Button 0 is tested for the press edge and button 1 for the held state, so neither way of
  // asking may see the device.
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
  // `QueueMouseButton` is the scripted route, in contrast to the `QueueDevice...` calls above, and
  // the open console must let it through.
  Input::QueueMouseButton(0, true);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "a script's press";
  Input::QueueMouseButton(0, false);
  console->SetOpen(false);
  engine.RunFrames(1);
  // Button 1 was already pressed while the console was open, and no release was queued since. This
  // press must still count as a new one, so the earlier press may not linger as a held button.
  Input::QueueDeviceMouseButton(1, true);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(1)) << "closed, the game has the mouse again";
}

// Everything typed within one frame edits the line in order, key repeats included.
TEST_F(DeveloperConsoleTest, TypingInOneFrameEditsTheLineInOrder) {
  struct Step {
    KeyCode key;  // None: text
    const char* text;
    bool repeat;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* line;
  };
  // The first case goes "get", "ge", "g", then "gx"; text collected apart from the keys would lose
  // that order. In the second, one press and two repeats take three letters off "frames". In the
  // third, Backspace removes one character of several UTF-8 bytes, not a single byte.
  const Case cases[] = {
      {"text, two Backspaces, text",
       {{KeyCode::None, "get", false},
        {KeyCode::Backspace, "", false},
        {KeyCode::Backspace, "", false},
        {KeyCode::None, "x", false}},
       "gx"},
      {"a held Backspace repeats",
       {{KeyCode::None, "frames", false},
        {KeyCode::Backspace, "", false},
        {KeyCode::Backspace, "", true},
        {KeyCode::Backspace, "", true}},
       "fra"},
      {"Backspace takes a whole character", {{KeyCode::None, "答案", false}, {KeyCode::Backspace, "", false}}, "答"},
      {"the back quote types nothing", {{KeyCode::None, "a`b", false}}, "ab"},
  };
  console->SetOpen(true);
  engine.RunFrames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Step& s : c.steps) {
      if (s.key == KeyCode::None) {
        Input::QueueText(s.text);
      } else {
        Input::QueueDeviceKey(s.key, true, s.repeat);
        // A repeat stands for a key that is still down, so it queues no release of its own.
        if (!s.repeat) Input::QueueDeviceKey(s.key, false);
      }
    }
    engine.RunFrames(1);
    EXPECT_EQ(console->line(), c.line);
    // Twelve repeats are more than the longest expected line needs. The cases share the console,
    // and the assert below stops the test if leftovers would spoil the next case.
    for (size_t i = 0; i < 12; ++i) Input::QueueDeviceKey(KeyCode::Backspace, true, true);
    engine.RunFrames(1);
    ASSERT_EQ(console->line(), "");
  }
}

TEST_F(DeveloperConsoleTest, PageKeysAndTheWheelScrollBackThroughTheOutput) {
  console->SetOpen(true);
  for (int i = 0; i < 40; ++i) console->Submit("echo line " + std::to_string(i));
  DeveloperConsole::RunPending();
  engine.RunFrames(1);
  const size_t shown = DeveloperConsole::kShownLines;
  const size_t total = console->history().size();
  // With the oldest line on top, the view sits `total - shown` lines back. This bound keeps that
  // above `2 * shown`, so the two page steps below cannot run into the end and be cut short.
  ASSERT_GT(total, 3 * shown);
  // The line `back` lines from the newest is at the bottom of the view.
  auto bottomIs = [&](size_t back) {
    std::vector<std::string> lines = console->shownLines();
    ASSERT_EQ(lines.size(), shown);
    EXPECT_EQ(lines.back(), console->history()[total - 1 - back]);
  };
  bottomIs(0);
  // A page is one line less than the view, so one line stays visible across a page step. The
  // offsets below add up from step to step: with 10 lines shown, the pages give 9 and 18, the
  // wheel adds `kWheelLines`, and PageDown takes 9 off again.
  const size_t page = shown - 1;
  struct Step {
    const char* what;
    KeyCode key;  // None: the wheel, one notch up
    size_t back;
  };
  const Step steps[] = {
      {"PageUp", KeyCode::PageUp, page},
      {"PageUp again", KeyCode::PageUp, 2 * page},
      {"the wheel", KeyCode::None, 2 * page + DeveloperConsole::kWheelLines},
      {"PageDown", KeyCode::PageDown, page + DeveloperConsole::kWheelLines},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.key == KeyCode::None)
      Input::QueueDeviceScroll(1);
    else
      Input::QueueDeviceKey(s.key, true), Input::QueueDeviceKey(s.key, false);
    engine.RunFrames(1);
    bottomIs(s.back);
  }
  // The oldest line is as far as it goes.
  for (int i = 0; i < 10; ++i) Input::QueueDeviceKey(KeyCode::PageUp, true, true);
  engine.RunFrames(1);
  EXPECT_EQ(console->shownLines().front(), console->history().front());
  // Entering a line shows the newest again.
  Input::QueueText("echo done");
  Input::QueueDeviceKey(KeyCode::Return, true);
  engine.RunFrames(1);
  // Run whatever is still waiting before reading the output, as after the `Submit` calls above.
  DeveloperConsole::RunPending();
  EXPECT_EQ(console->shownLines().back(), "done");
}

}  // namespace
