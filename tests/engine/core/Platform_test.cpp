// The engine's platform: its events are pumped once a frame, first thing, so that they are
// sampled in that same frame; it is told the pointer state Input settles on; and it closes
// last, after the objects (which may still move the pointer) and the systems it served.
#include "support/EngineFixture.h"

#include "engine/core/Input.h"
#include "engine/core/Platform.h"
#include "engine/core/System.h"

#include <memory>
#include <string>
#include <vector>

using engine::CursorLockMode;
using engine::GameObject;
using engine::Input;
using engine::KeyCode;

namespace {

using Journal = std::vector<std::string>;

std::string CursorLine(CursorLockMode lock, bool visible) {
  return std::string("cursor ") + (lock == CursorLockMode::Locked ? "locked" : "free") + (visible ? " shown" : " hidden");
}

// A window system that writes down what it is asked; each pump presses E or lets it go.
class JournalPlatform : public engine::Platform {
 public:
  explicit JournalPlatform(Journal& journal) : journal_(journal) {}
  ~JournalPlatform() override { journal_.push_back("platform closed"); }
  engine::Status Init(const engine::PlatformOptions&) override { return engine::Status::Ok(); }
  void PumpEvents() override {
    journal_.push_back("pump");
    Input::QueueDeviceKey(KeyCode::E, pressed_ = !pressed_);
  }
  bool quitRequested() const override { return false; }
  void RequestQuit() override {}
  engine::Status SaveScreenshot(const std::string&) override { return engine::Status::Fail("no window"); }
  void SetFullscreen(bool) override {}
  void SetVsync(bool) override {}
  bool vsync() const override { return true; }
  void ApplyCursor(CursorLockMode lock, bool visible) override { journal_.push_back(CursorLine(lock, visible)); }

 private:
  Journal& journal_;
  bool pressed_ = false;
};

// Notes, in its Update, what the frame's input says of E.
class KeyReader : public engine::Behaviour {
 public:
  explicit KeyReader(Journal& journal) : journal_(journal) {}
  void Update() override {
    if (Input::GetKeyDown(KeyCode::E)) journal_.push_back("update: E down");
    if (Input::GetKeyUp(KeyCode::E)) journal_.push_back("update: E up");
  }

 private:
  Journal& journal_;
};

// Frees the pointer when it goes, as the game's views do.
class PointerFreer : public engine::Behaviour {
 public:
  explicit PointerFreer(Journal& journal) : journal_(journal) {}
  void OnDisable() override {
    journal_.push_back("object disabled");
    Input::SetLockState(CursorLockMode::None);
  }

 private:
  Journal& journal_;
};

class JournalSystem : public engine::System {
 public:
  explicit JournalSystem(Journal& journal) : journal_(journal) {}
  ~JournalSystem() override { journal_.push_back("system gone"); }

 private:
  Journal& journal_;
};

class PlatformTest : public testsupport::EngineTest {
 protected:
  // The journal goes before the fixture's engine: the platform closes while it is still there.
  ~PlatformTest() override { engine.SetPlatform(nullptr); }
  JournalPlatform& Install() {
    auto owned = std::make_unique<JournalPlatform>(journal);
    JournalPlatform& platform = *owned;
    engine.SetPlatform(std::move(owned));
    return platform;
  }
  Journal journal;
};

TEST_F(PlatformTest, EventsArePumpedOnceAFrameBeforeInputIsSampled) {
  GameObject::Create("Reader")->AddComponent<KeyReader>(journal);
  engine.RunFrames(1);  // no platform: the frame runs all the same
  Install();
  journal.clear();
  engine.mainThreadQueue().Post([this] { journal.push_back("posted work"); });
  engine.RunFrames(3);
  EXPECT_EQ(journal, (Journal{"pump", "posted work", "update: E down", "pump", "update: E up", "pump", "update: E down"}));
}

TEST_F(PlatformTest, ThePointerStateReachesTheInstalledPlatformOnly) {
  // Asked for before there is a window, the lock holds from the moment there is one.
  Input::SetLockState(CursorLockMode::Locked);
  Input::SetCursorVisible(false);
  Install();
  EXPECT_EQ(journal, Journal{"cursor locked hidden"});
  journal.clear();
  Input::SetCaptured(true);
  Input::SetCaptured(false);
  EXPECT_EQ(journal, (Journal{"cursor free shown", "cursor locked hidden"}));
  journal.clear();
  // A new platform closes the old one, which hears nothing after that.
  Install();
  EXPECT_EQ(journal, (Journal{"platform closed", "cursor locked hidden"}));
  journal.clear();
  engine.SetPlatform(nullptr);
  Input::SetLockState(CursorLockMode::None);
  engine.RunFrames(1);
  EXPECT_EQ(journal, Journal{"platform closed"});
}

TEST(PlatformLifetime, ThePlatformClosesAfterTheObjectsAndTheSystems) {
  Journal journal;
  {
    engine::Engine engine;
    engine.InstallSystem<JournalSystem>(std::make_unique<JournalSystem>(journal));
    engine.SetPlatform(std::make_unique<JournalPlatform>(journal));
    Input::SetLockState(CursorLockMode::Locked);
    GameObject::Create("Holder")->AddComponent<PointerFreer>(journal);
    journal.clear();
  }
  EXPECT_EQ(journal, (Journal{"object disabled", "cursor free shown", "system gone", "platform closed"}));
}

}  // namespace
