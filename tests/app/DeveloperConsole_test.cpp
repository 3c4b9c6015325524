// The developer console overlay: it owns the pointer only while open, takes the device's input
// for itself, edits its line from the typed stream in order, and scrolls its output.
#include "support/EngineFixture.h"

#include "engine/DeveloperConsole.h"
#include "engine/input/Input.h"

#include <optional>

using namespace engine;

namespace {

class DeveloperConsoleTest : public testsupport::EngineTest {
 protected:
  DeveloperConsoleTest() {
    RegisterEngineTypes();
    Input::onCursorChanged = [this](CursorLockMode lock, bool visible) {
      told = lock;
      toldVisible = visible;
    };
    console = &DeveloperConsole::Create();
    engine.RunFrames(1);
  }
  ~DeveloperConsoleTest() override { Input::onCursorChanged = nullptr; }

  DeveloperConsole* console = nullptr;
  std::optional<CursorLockMode> told;  // what the backend was last told to apply
  bool toldVisible = true;
};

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

}  // namespace
