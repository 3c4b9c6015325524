// Fuzzes the scene and prefab loader. An input is a scene text, optionally followed by a line
// "//@prefab" and the text of a prefab named "Fuzz" that the scene may instance; the shipped
// prefabs are there too. The scene is built and then discarded, so no component goes live:
// what is tried is the loader, not the game's Awake.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr std::string_view kPrefabMarker = "\n//@prefab\n";
std::string_view sceneText;

void Setup() {
  fuzzsupport::StartEngine();
  namespace fs = std::filesystem;
  const fs::path root = fs::path(fuzzsupport::ScratchDir()) / "assets";
  fs::create_directories(root / "prefabs");
  fs::create_directories(root / "scenes");
  for (const auto& e : fs::directory_iterator(fs::path(CRIBSHEET_ASSETS_DIR) / "prefabs"))
    fs::copy_file(e.path(), root / "prefabs" / e.path().filename(), fs::copy_options::overwrite_existing);
  engine::SceneLoader::SetAssetsRoot(root.string());
  engine::Engine& e = engine::Engine::Instance();
  e.logLoadErrors = false;
  e.SetSceneSource([](const std::string&, engine::Scene& into) {
    engine::Status built = engine::SceneLoader::LoadSceneText(sceneText, "Fuzz.json", into);
    // A refusal must come with its line, and the line must be one line.
    if (!built && (built.error().empty() || built.error().find('\n') != std::string::npos)) std::abort();
    return engine::Status::Fail(built.error());  // built or not, thrown away whole
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  std::string_view text = fuzzsupport::Text(data, size);
  const std::string prefab = engine::SceneLoader::AssetsRoot() + "/prefabs/Fuzz.json";
  if (size_t at = text.find(kPrefabMarker); at != std::string_view::npos) {
    fuzzsupport::WriteFile(prefab, text.substr(at + kPrefabMarker.size()));
    text = text.substr(0, at);
  } else {
    std::error_code ec;
    std::filesystem::remove(prefab, ec);
  }
  sceneText = text;
  (void)engine::Engine::Instance().LoadSceneNow("Fuzz");  // fails by design: the source throws every build away
  return 0;
}
