// Settings: a JSON record in the config folder, checked into range on every load.
#include "game/Settings.h"

#include "engine/app/Application.h"
#include "engine/app/JsonRecord.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeBuilder.h"
#include "game/Language.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace game {

namespace {

// Keeps one GameSettings in memory for the run and mirrors it to a JSON file. Current fills the
// memory through Load on first use; Preview replaces it with a clamped copy, and Apply does the
// same and then writes the file. Preview and Reload raise the version, which followers compare
// with the one they last saw. Values that are not finite fall back to the default, since clamping
// cannot bring a NaN into range.
float Within(float value, float lo, float hi, float fallback) {
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, lo, hi);
}

std::optional<GameSettings>& Loaded() {
  static std::optional<GameSettings> settings;
  return settings;
}

// Starts at 1 because the followers start at 0, so their first comparison already finds a change.
uint64_t& Version() {
  static uint64_t version = 1;
  return version;
}

}  // namespace

void GameSettings::Clamp() {
  const GameSettings defaults;
  mouseSensitivity = Within(mouseSensitivity, 10, 400, defaults.mouseSensitivity);
  musicVolume = Within(musicVolume, 0, 1, defaults.musicVolume);
  effectsVolume = Within(effectsVolume, 0, 1, defaults.effectsVolume);
  captionSize = Within(captionSize, 0.75f, 2, defaults.captionSize);
  captionOpacity = Within(captionOpacity, 0, 1, defaults.captionOpacity);
  // 0 means no cap and is kept. Other values go to the nearest cap: 100 becomes 120, and 45,
  // equally far from 30 and 60, becomes 30 because min_element keeps the first.
  if (frameCap != 0) {
    constexpr std::array<int, 3> kCaps{30, 60, 120};
    frameCap = *std::min_element(kCaps.begin(), kCaps.end(),
                                 [&](int a, int b) { return std::abs(a - frameCap) < std::abs(b - frameCap); });
  }
  if (const auto known = Language::All(); std::find(known.begin(), known.end(), language) == known.end())
    language = defaults.language;
  keys.Clamp();
}

void GameSettings::Reflect(engine::RecordBuilder<GameSettings>& r) {
  r.Field("mouseSensitivity", &GameSettings::mouseSensitivity)
      .Field("musicVolume", &GameSettings::musicVolume)
      .Field("effectsVolume", &GameSettings::effectsVolume)
      .Field("fullScreen", &GameSettings::fullScreen)
      .Field("vsync", &GameSettings::vsync)
      .Field("frameCap", &GameSettings::frameCap)
      .Field("reduceMotion", &GameSettings::reduceMotion)
      .Field("captions", &GameSettings::captions)
      .Field("captionSize", &GameSettings::captionSize)
      .Field("captionOpacity", &GameSettings::captionOpacity)
      .Field("softenScares", &GameSettings::softenScares)
      .Field("language", &GameSettings::language)
      .Field("keys", &GameSettings::keys);
}

std::string SettingsStore::filePath() { return engine::Application::configPath() + "/settings.json"; }

GameSettings SettingsStore::Load() {
  namespace fs = std::filesystem;
  const std::string path = filePath();
  engine::RemoveStaleTemporaries(path);  // what a save cut short left behind
  std::error_code ec;
  if (!fs::exists(path, ec)) return GameSettings{};
  engine::Result<std::string> text = engine::ReadWholeFile(path);
  GameSettings settings;
  engine::Status read = text ? engine::JsonRecord::FromJson(*text, settings) : text.status();
  if (!read) {
    const std::string bad = path + ".bad";
    // Moved aside so that the next save does not overwrite it; `ec` then decides whether the
    // warning mentions the kept file.
    fs::rename(path, bad, ec);
    engine::Log::Warning("Settings: '{}' cannot be read ({}); using the defaults{}", path, read.error(),
                         ec ? "" : ", the file is kept as '" + bad + "'");
    // A fresh record, as a failed read may have filled part of `settings`.
    return GameSettings{};
  }
  // Comes before the general Clamp, which would correct the keys without the file's name.
  settings.keys.Clamp("'" + path + "'");  // the warning names the file
  settings.Clamp();
  return settings;
}

engine::Status SettingsStore::Save(const GameSettings& settings) { return engine::JsonRecord::Save(filePath(), settings); }

const GameSettings& SettingsStore::Current() {
  if (!Loaded()) Loaded() = Load();
  return *Loaded();
}

engine::Status SettingsStore::Apply(const GameSettings& settings) {
  Preview(settings);
  // Saves the clamped copy, not the argument; if writing fails, the run still has the new
  // settings.
  return Save(*Loaded());
}

void SettingsStore::Preview(const GameSettings& settings) {
  // The argument may be the stored record itself, as with Apply(Current()), so it is copied before
  // Loaded() is replaced.
  GameSettings checked = settings;
  checked.Clamp();
  Loaded() = checked;
  ++Version();
}

void SettingsStore::Reload() {
  Loaded().reset();
  ++Version();
}

uint64_t SettingsStore::version() { return Version(); }

}  // namespace game
