// Fuzzes the JSON records and the preferences. A record read from the input must save and read
// back the same; the input as a preferences file, and as a string stored in the preferences,
// must leave every later save working.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/app/JsonRecord.h"
#include "engine/app/Preferences.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeBuilder.h"

#include <cstdlib>
#include <filesystem>

namespace {

struct Score {
  int grade = 0;
  float weight = 1;
  std::string note;
  static void Reflect(engine::RecordBuilder<Score>& r) {
    r.Field("grade", &Score::grade).Field("weight", &Score::weight).Field("note", &Score::note);
  }
  bool operator==(const Score&) const = default;
};

struct Save {
  int level = 1;
  std::string sceneName = "Level_1";
  bool sound = true;
  float volume = 0.5f;
  engine::Vector3 seat{0};
  std::vector<int> answers;
  std::vector<Score> scores;
  static void Reflect(engine::RecordBuilder<Save>& r) {
    r.Field("level", &Save::level)
        .Field("sceneName", &Save::sceneName)
        .Field("sound", &Save::sound)
        .Field("volume", &Save::volume)
        .Field("seat", &Save::seat)
        .Field("answers", &Save::answers)
        .Field("scores", &Save::scores);
  }
  bool operator==(const Save&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dataDir = [] {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});  // every corrupt file warns
    std::string d = fuzzsupport::ScratchDir() + "/data";
    setenv("CRIBSHEET_DATA_DIR", d.c_str(), 1);
    setenv("CRIBSHEET_CONFIG_DIR", d.c_str(), 1);
    std::filesystem::create_directories(d);
    return d;
  }();
  std::string_view text = fuzzsupport::Text(data, size);

  Save record;
  if (engine::Status read = engine::JsonRecord::FromJson(text, record)) {
    Save again;
    std::string saved = engine::JsonRecord::ToJson(record);
    // Strings that were not UTF-8 come back replaced, so compare a second round trip.
    if (!engine::JsonRecord::FromJson(saved, again)) std::abort();
    Save third;
    if (!engine::JsonRecord::FromJson(engine::JsonRecord::ToJson(again), third) || !(third == again)) std::abort();
  } else if (read.error().empty()) {
    std::abort();
  }

  fuzzsupport::WriteFile(engine::Preferences::filePath(), text);
  engine::Preferences::Reload();
  // Read for the reading of the file; any value will do.
  (void)engine::Preferences::GetInt("volume");
  (void)engine::Preferences::GetFloat("sensitivity");
  (void)engine::Preferences::GetString("name");
  engine::Preferences::SetString("name", text.substr(0, 256));
  if (!engine::Preferences::Flush()) std::abort();
  return 0;
}
