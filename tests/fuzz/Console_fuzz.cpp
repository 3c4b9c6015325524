// Fuzzes the console: the command-line parser, the value reader for every kind of field, and
// the commands that read and write values, on a small scene built in code. Commands that would
// run the game for long (many frames, loading the shipped scenes) or write files are left out.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/console/CommandLine.h"
#include "engine/console/Console.h"
#include "engine/console/ValueText.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

struct Slot {
  int grade = 0;
  std::string note;
  static void Reflect(engine::RecordBuilder<Slot>& r) { r.Field("grade", &Slot::grade).Field("note", &Slot::note); }
};

// One field of every kind, for `get`, `set` and `expect` and for the value reader.
class Probe : public engine::Behaviour {
 public:
  bool flag = false;
  int count = 0;
  float speed = 1;
  std::string label;
  char16_t glyph = u'a';
  engine::Vector2 v2{0};
  engine::Vector3 v3{0};
  engine::Vector4 v4{0};
  engine::Quaternion turn{1, 0, 0, 0};
  engine::Color tint{};
  engine::Ref<engine::GameObject> target;
  engine::Ref<Probe> peer;
  std::vector<std::string> words;
  std::vector<Slot> slots;
  void Poke() { ++count; }
  static void Reflect(engine::TypeBuilder<Probe>& t) {
    t.Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("glyph", &Probe::glyph)
        .Field("v2", &Probe::v2)
        .Field("v3", &Probe::v3)
        .Field("v4", &Probe::v4)
        .Field("turn", &Probe::turn)
        .Field("tint", &Probe::tint)
        .Field("target", &Probe::target)
        .Field("peer", &Probe::peer)
        .Field("words", &Probe::words)
        .Field("slots", &Probe::slots)
        .Method("Poke", &Probe::Poke);
  }
};

const engine::TypeInfo* probeType = nullptr;

void Setup() {
  fuzzsupport::StartEngine();
  probeType = &engine::TypeRegistry::Get().Register<Probe, engine::Behaviour>("Probe");
  engine::Engine& e = engine::Engine::Instance();
  e.RegisterScene("Room", [](engine::Scene& s) {
    engine::Engine& en = engine::Engine::Instance();
    engine::GameObject* cam = en.CreateObject("Main Camera", &s);
    cam->AddComponent<Probe>();
    engine::GameObject* desk = en.CreateObject("Desk", &s);
    engine::GameObject* drawer = en.CreateObject("Drawer", &s, &desk->transform());
    drawer->AddComponent<Probe>();
    drawer->SetActive(false);
  });
  if (!e.LoadSceneNow("Room")) std::abort();
}

bool Allowed(const engine::CommandLine& line) {
  static const std::set<std::string, std::less<>> commands = {"get",   "set",    "expect", "call", "active", "echo", "seed",  "dt",
                                                              "mouse", "scroll", "key",    "tap",  "button", "help", "sounds"};
  if (line.empty()) return true;
  if (commands.count(line[0])) return true;
  // A few frames at a time; a bad count is still read by the real command.
  if (line[0] == "frames") return line.size() != 2 || line[1].size() < 2;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  std::string_view text = fuzzsupport::Text(data, size);
  // Each input starts from the same room and clock, so that a finding replays alone.
  if (!engine::Engine::Instance().LoadSceneNow("Room")) std::abort();
  engine::Time::SetTimeScale(1.0f);
  engine::Console console;
  size_t lines = 0;
  for (size_t start = 0; start <= text.size() && lines < 64; ++lines) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    if (engine::Result<engine::CommandLine> line = engine::CommandLine::Parse(raw)) {
      // The value reader, for each kind of field, on the rest of the line: read or refused,
      // it only has to come back.
      std::string rest = line->size() > 1 ? engine::Console::RestArgument(*line, 1) : std::string(raw);
      for (const engine::FieldInfo& f : probeType->fields) (void)engine::ValueText::Parse(f, rest);
      if (Allowed(*line)) {
        engine::ConsoleResult r = console.Execute(raw);
        if (!r.ok() && r.error.empty()) std::abort();  // a refusal always says why
      }
    }
    if (end == text.size()) break;
  }
  // Nothing a line can write leaves the clock broken.
  const float scale = engine::Time::GetTimeScale();
  if (!(scale >= 0.0f && scale <= engine::Time::kMaxTimeScale)) std::abort();
  if (!std::isfinite(engine::Time::deltaTime)) std::abort();
  return 0;
}
