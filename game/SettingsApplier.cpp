// SettingsApplier: the settings of this run pushed to the mixer, the window and the drawing.
#include "game/SettingsApplier.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSettings.h"

#include <algorithm>

namespace game {

void SettingsApplier::BeginFrame() {
  if (applied_ != SettingsStore::version()) ApplyNow();
}

void SettingsApplier::LateUpdate() {
  if (applied_ != SettingsStore::version()) ApplyNow();
}

void SettingsApplier::ApplyNow() {
  const bool first = !last_;
  applied_ = SettingsStore::version();
  const GameSettings settings = SettingsStore::Current();
  Apply(settings, first);
  last_ = settings;
}

void SettingsApplier::Apply(const GameSettings& settings, bool first) {
  engine::Engine& engine = engine::Engine::Instance();
  if (auto* audio = engine.FindSystem<engine::AudioSystem>()) {
    audio->music().SetVolume(settings.musicVolume);
    audio->effects().SetVolume(settings.effectsVolume);
  }
  engine::RenderSettings::motionScale = settings.reduceMotion ? kReducedMotion : 1.0f;
  // The window only when its setting changes: it was opened with the settings (or the command
  // line's --fullscreen), and Alt+Enter may have toggled full screen since, which a change of
  // the volume must not undo.
  if (first) return;
  engine::Platform* platform = engine.platform();
  if (settings.fullScreen != last_->fullScreen) {
    if (platform)
      platform->SetFullscreen(settings.fullScreen);
    else
      engine::Screen::fullScreen = settings.fullScreen;
  }
  if (platform && settings.vsync != last_->vsync) platform->SetVsync(settings.vsync);
}

SettingsApplier& SettingsApplier::Install() {
  auto& applier = engine::Engine::Instance().GetSystem<SettingsApplier>();
  applier.ApplyNow();
  return applier;
}

std::optional<int> PacedFrameRate(int frameCap, int refreshHz) {
  if (frameCap <= 0) return std::nullopt;
  return refreshHz > 0 ? std::min(frameCap, refreshHz) : frameCap;
}

engine::FramePacer* FrameCapFollower::Follow() {
  if (version_ != SettingsStore::version()) {
    version_ = SettingsStore::version();
    const std::optional<int> rate = PacedFrameRate(SettingsStore::Current().frameCap, refreshHz_);
    // The same rate keeps its pacer and the deadlines it counts.
    if (rate != rate_) {
      rate_ = rate;
      if (rate) {
        pacer_.emplace(*rate);
        engine::Log::Info("frames held to at most {} a second", *rate);
      } else {
        pacer_.reset();
        engine::Log::Info("frames not held to a rate");
      }
    }
  }
  return pacer_ ? &*pacer_ : nullptr;
}

}  // namespace game
