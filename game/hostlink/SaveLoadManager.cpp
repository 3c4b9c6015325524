// SaveLoadManager: JSON through the engine's records; a damaged file is moved aside, never
// overwritten unseen.
#include "game/hostlink/SaveLoadManager.h"

#include "engine/app/Application.h"
#include "engine/app/JsonRecord.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeBuilder.h"

#include <filesystem>

namespace game {

// Keeps the player's record as JSON at one fixed path. Reflect names the fields once, and saving
// and loading both work from that list, so renaming a key there cuts off files already written.
// Loading always yields a usable record, falling back to level 0 and an empty scene name.
void GameData::Reflect(engine::RecordBuilder<GameData>& r) {
  r.Field("level", &GameData::level).Field("sceneName", &GameData::sceneName);
}

std::string SaveLoadManager::getSaveFilePath() { return engine::Application::persistentDataPath() + "/tqxSaveData.json"; }

engine::Status SaveLoadManager::SaveGameData(const GameData& data) { return engine::JsonRecord::Save(getSaveFilePath(), data); }

GameData SaveLoadManager::LoadGameData() {
  namespace fs = std::filesystem;
  const std::string path = getSaveFilePath();
  engine::RemoveStaleTemporaries(path);  // what a save cut short left behind
  std::error_code ec;
  if (!fs::exists(path, ec)) return GameData{};
  engine::Result<std::string> text = engine::ReadWholeFile(path);
  GameData data;
  engine::Status read = text ? engine::JsonRecord::FromJson(*text, data) : text.status();
  if (read) return data;
  const std::string bad = path + ".bad";
  // The rename frees the path for the next save. If it fails, ec is set and the warning leaves out
  // the claim that the file was kept.
  fs::rename(path, bad, ec);
  engine::Log::Warning("SaveLoadManager: '{}' cannot be read ({}); starting from a fresh record{}", path, read.error(),
                       ec ? "" : ", the file is kept as '" + bad + "'");
  // A new record rather than data, which a failed parse may have half filled.
  return GameData{};
}

}  // namespace game
