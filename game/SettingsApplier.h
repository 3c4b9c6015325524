// SettingsApplier: makes the player's settings hold while the game runs. At the start of every
// frame and after its Updates it compares SettingsStore::version() with the one it last applied and, when they
// differ, sets the mixer groups' volumes ("Music", "Effects"), the window's full screen and
// vsync, and the share of the picture's motion that is drawn (RenderSettings::motionScale).
// The exam's mouse sensitivity (PlayerMode) and the frame cap (FrameCapFollower, for the
// window's frame loop) follow the same version themselves.
#pragma once

#include "engine/core/FramePacer.h"
#include "engine/core/System.h"
#include "game/Settings.h"

#include <cstdint>
#include <optional>

namespace game {

class SettingsApplier : public engine::System {
 public:
  // What is drawn of shakes, flicker and colour fringes with reduced motion.
  static constexpr float kReducedMotion = 0.25f;

  // Before anything else of the frame reads the mixer or the window.
  int order() const override { return -1000; }
  void BeginFrame() override;
  // Again after the Updates, before the audio step: a change made in this frame's Updates (the
  // settings panel) is heard in this frame.
  void LateUpdate() override;

  // Applies the settings of this run now. The first time it leaves the window alone: it was
  // opened with the settings.
  void ApplyNow();
  // Makes the applier a system of the running engine (once) and applies the settings at once.
  static SettingsApplier& Install();

 private:
  void Apply(const GameSettings& settings, bool first);

  uint64_t applied_ = 0;
  std::optional<GameSettings> last_;
};

// The frame rate the window's loop is held to: the frame cap, never faster than a display of
// `refreshHz` (0 when unknown); nullopt with no cap.
[[nodiscard]] std::optional<int> PacedFrameRate(int frameCap, int refreshHz);

// The frame loop's pacer, made again whenever the frame cap changes.
class FrameCapFollower {
 public:
  explicit FrameCapFollower(int refreshHz) : refreshHz_(refreshHz) {}
  // The pacer for the settings of this run; null when the frames are not held (no cap).
  engine::FramePacer* Follow();

 private:
  int refreshHz_;
  uint64_t version_ = 0;
  std::optional<int> rate_;
  std::optional<engine::FramePacer> pacer_;
};

}  // namespace game
