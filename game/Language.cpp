// Language: loading the tables, following the settings, and the console's handle.
#include "game/Language.h"

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/System.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Translator.h"
#include "game/Settings.h"

#include <algorithm>
#include <array>

namespace game {

namespace {

using engine::Status;
using engine::ui::StringTable;
using engine::ui::Translator;

constexpr std::array<std::string_view, 2> kLanguages{"zh-Hans", "en"};

std::string Listed(std::string_view separator) {
  std::string all;
  for (std::string_view l : kLanguages) all += (all.empty() ? "" : std::string(separator)) + std::string(l);
  return all;
}

std::string& Current() {
  static std::string current(Language::kSource);
  return current;
}

// Applies the player's setting whenever it changes. Other settings change far more often (a
// volume slider), and each language change draws every label anew, so only a new value counts.
class LanguageSystem : public engine::System {
 public:
  // Before the other systems' BeginFrame, so that nothing drawn this frame has the old language.
  int order() const override { return -100; }
  void BeginFrame() override {
    if (SettingsStore::version() == seen_) return;
    seen_ = SettingsStore::version();
    const std::string& setting = SettingsStore::Current().language;
    if (setting == applied_) return;
    applied_ = setting;
    // Already on screen when the settings panel switched it there itself.
    if (setting != Current()) (void)Language::Use(setting);  // a failure is logged, the texts stay as written
  }
  // Takes the setting as it stands as applied: what is shown now stays until it changes.
  void Follow() {
    seen_ = SettingsStore::version();
    applied_ = SettingsStore::Current().language;
  }

 private:
  uint64_t seen_ = 0;
  std::string applied_;
};

}  // namespace

std::span<const std::string_view> Language::All() { return kLanguages; }

std::string Language::TablePath(std::string_view language) {
  return engine::Assets::Root() + "/strings/" + std::string(language) + ".json";
}

Status Language::Use(const std::string& language) {
  // Only names from the list reach a file path.
  if (std::find(kLanguages.begin(), kLanguages.end(), language) == kLanguages.end()) {
    return Status::Fail("'" + language + "' is not a language of the game (" + Listed(", ") + ")");
  }
  if (language == kSource) {
    Translator::Clear();
    Current() = language;
    return {};
  }
  auto source = StringTable::Load(TablePath(kSource));
  auto shown = source ? StringTable::Load(TablePath(language)) : engine::Result<StringTable>(source.status());
  std::string reason = !source ? source.error() : !shown ? shown.error() : std::string();
  if (reason.empty() && shown->language() != language)
    reason = TablePath(language) + ": \"language\" is '" + shown->language() + "', not '" + language + "'";
  if (!reason.empty()) {
    engine::Log::Error("Language: {}; the texts are shown as written", reason);
    Translator::Clear();
    Current() = kSource;
    return Status::Fail(reason);
  }
  Translator::Use(*source, *shown);
  Current() = language;
  engine::Log::Info("Language: the interface is in '{}'", language);
  return {};
}

std::string Language::current() { return Current(); }

Status Language::Install(engine::Engine& engine, const std::optional<std::string>& choice) {
  auto& system = engine.GetSystem<LanguageSystem>();
  if (!choice) return {};
  system.Follow();
  return Use(*choice);
}

void Language::Register() {
  engine::StaticsBuilder b(engine::TypeRegistry::Get().RegisterStatics("Language"));
  b.CheckedStaticProperty<std::string>("current", &Language::current, &Language::Use);
  b.StaticProperty<std::string>(
      "all", [] { return Listed(" "); }, nullptr);
}

}  // namespace game
