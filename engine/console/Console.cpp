// Console: the command table, the script runner and the built-in commands (scene, frames,
// input, fields, methods, expectations).
#include "engine/console/Console.h"

#include "engine/app/Application.h"
#include "engine/console/ConsoleInput.h"
#include "engine/console/ConsoleTarget.h"
#include "engine/console/ConsoleTypes.h"
#include "engine/console/ValueText.h"
#include "engine/core/Engine.h"
#include "engine/core/FileIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/ScenePath.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace engine {
namespace {

// The commands by name, one table for the whole program. As a function's static it is made at the
// first call, so a command may be registered before there is a Console. std::less<> lets
// FindCommand search with a string_view without building a string. A map's nodes do not move, so
// the pointers given out by FindCommand and Commands stay valid while more commands are added.
std::map<std::string, Console::Command, std::less<>>& Table() {
  static std::map<std::string, Console::Command, std::less<>> table;
  return table;
}

// Answers null and fills in `failure` when there is no engine; the handler must then return that
// failure. With an engine `failure` is left untouched.
Engine* RunningEngine(ConsoleResult& failure) {
  Engine* e = Engine::TryInstance();
  if (!e) failure = ConsoleResult::Fail("no engine is running");
  return e;
}

// Finds the usage by the name that was typed, so a handler only passes on its line and need not
// know the name it is registered under.
ConsoleResult Usage(const CommandLine& line) {
  const Console::Command* c = Console::FindCommand(line[0]);
  return ConsoleResult::Fail("usage: " + (c ? c->usage : line[0]));
}

// --- scene and frames ---

ConsoleResult CmdLoad(Console& console, const CommandLine& line) {
  std::string name = Console::RestArgument(line, 1);
  if (name.empty()) return Usage(line);
  ConsoleResult fail;
  Engine* e = RunningEngine(fail);
  if (!e) return fail;
  // Ok from here means only that the load was asked for. RunFrames compares the active scene with
  // the expected name after its next frame, so a name that cannot be loaded fails at the `frames`
  // line and not at `load`.
  e->RequestSceneLoad(name);
  console.ExpectSceneLoad(name);
  return ConsoleResult::Ok();
}

ConsoleResult CmdFrames(Console& console, const CommandLine& line) {
  long long n = 0;
  if (line.size() != 2 || !Console::ParseInteger(line[1], n) || n < 0) return Usage(line);
  // The limit is tested on the long long, before the cast to int below could change the number.
  // `frames 0` is accepted: it runs nothing but still looks for a quit request.
  if (n > Console::kMaxFrames) return ConsoleResult::Fail(fmt::format("frames: at most {} at a time", Console::kMaxFrames));
  return console.RunFrames(static_cast<int>(n));
}

ConsoleResult CmdDt(Console&, const CommandLine& line) {
  double s = 0;
  // ParseNumber has already refused infinity and NaN, which `s <= 0` alone would let through.
  if (line.size() != 2 || !Console::ParseNumber(line[1], s) || s <= 0) return Usage(line);
  ConsoleResult fail;
  Engine* e = RunningEngine(fail);
  if (!e) return fail;
  e->SetFixedStep(s);
  return ConsoleResult::Ok();
}

ConsoleResult CmdSeed(Console&, const CommandLine& line) {
  long long n = 0;
  // The seed must fit in 32 bits: 4294967295 is the largest one taken, and 4294967296 is refused
  // because the cast would turn it into 0.
  if (line.size() != 2 || !Console::ParseInteger(line[1], n) || n < 0 || n > 0xFFFFFFFFLL) return Usage(line);
  Random::InitState(static_cast<uint32_t>(n));
  return ConsoleResult::Ok();
}

// --- input ---

ConsoleResult CmdKey(Console&, const CommandLine& line) {
  if (line.size() != 3 || (line[1] != "down" && line[1] != "up")) return Usage(line);
  KeyCode k = KeyCodeFromName(line[2]);
  if (k == KeyCode::None) return ConsoleResult::Fail("unknown key '" + line[2] + "'");
  Input::QueueKey(k, line[1] == "down");
  return ConsoleResult::Ok();
}

ConsoleResult CmdTap(Console&, const CommandLine& line) {
  if (line.size() != 2) return Usage(line);
  KeyCode k = KeyCodeFromName(line[1]);
  if (k == KeyCode::None) return ConsoleResult::Fail("unknown key '" + line[1] + "'");
  ConsoleResult fail;
  // The engine is looked for before the press is queued. In the other order a missing engine would
  // leave a key down with nothing to release it.
  Engine* e = RunningEngine(fail);
  if (!e) return fail;
  Input::QueueKey(k, true);
  // Queued now, the release would come together with the press; ConsoleInput holds it back so that
  // the key is down for a frame in between. The key is captured by value because this handler has
  // long returned by then.
  e->GetSystem<ConsoleInput>().After(1, [k] { Input::QueueKey(k, false); });
  return ConsoleResult::Ok();
}

ConsoleResult CmdButton(Console&, const CommandLine& line) {
  if (line.size() != 3 || (line[1] != "down" && line[1] != "up")) return Usage(line);
  // -1 stands for no match. A button may be given by name in any case or by number, so `button
  // down 1` and `button down right` do the same.
  int b = -1;
  if (EqualsIgnoreCase(line[2], "LEFT") || line[2] == "0") b = 0;
  if (EqualsIgnoreCase(line[2], "RIGHT") || line[2] == "1") b = 1;
  if (EqualsIgnoreCase(line[2], "MIDDLE") || line[2] == "2") b = 2;
  if (b < 0) return ConsoleResult::Fail("unknown mouse button '" + line[2] + "' (LEFT, RIGHT or MIDDLE)");
  Input::QueueMouseButton(b, line[1] == "down");
  return ConsoleResult::Ok();
}

// Pointer and wheel movement of one frame: a value past this would turn the view's angles into
// infinities and NaN for good.
bool InMotionRange(double v) { return std::fabs(v) <= Console::kMaxMotion; }

ConsoleResult MotionOutOfRange(const CommandLine& line) {
  return ConsoleResult::Fail(fmt::format("{}: movement beyond +-{} in one frame", line[0], Console::kMaxMotion));
}

ConsoleResult CmdMouse(Console&, const CommandLine& line) {
  // DY may be left out and is then 0: `mouse 5` moves along x only.
  double dx = 0, dy = 0;
  if (line.size() < 2 || line.size() > 3 || !Console::ParseNumber(line[1], dx) ||
      (line.size() == 3 && !Console::ParseNumber(line[2], dy)))
    return Usage(line);
  if (!InMotionRange(dx) || !InMotionRange(dy)) return MotionOutOfRange(line);
  Input::QueueMouseMotion(static_cast<float>(dx), static_cast<float>(dy));
  return ConsoleResult::Ok();
}

ConsoleResult CmdScroll(Console&, const CommandLine& line) {
  double s = 0;
  if (line.size() != 2 || !Console::ParseNumber(line[1], s)) return Usage(line);
  if (!InMotionRange(s)) return MotionOutOfRange(line);
  Input::QueueScroll(static_cast<float>(s));
  return ConsoleResult::Ok();
}

// --- fields and methods ---

ConsoleResult CmdGet(Console&, const CommandLine& line) {
  // Nothing follows the target here, so the whole rest of the line is taken and a path with spaces
  // needs no quotes.
  std::string text = Console::RestArgument(line, 1);
  if (text.empty()) return Usage(line);
  Result<ConsoleTarget> target = ConsoleTarget::Resolve(text);
  if (!target) return ConsoleResult::Fail(target.error());
  return ConsoleResult::Ok({text + " = " + ValueText::Print(target->field(), target->Get())});
}

ConsoleResult CmdSet(Console&, const CommandLine& line) {
  size_t next = 0;
  std::string text = Console::TargetArgument(line, 1, next);
  if (text.empty() || next >= line.size()) return Usage(line);
  Result<ConsoleTarget> target = ConsoleTarget::Resolve(text);
  if (!target) return ConsoleResult::Fail(target.error());
  // The value is the raw rest of the line with its quotes, since it takes the field's type to know
  // how to read it. It may therefore hold spaces.
  Result<Json> value = ValueText::Parse(target->field(), line.Rest(next));
  // A value that does not parse hands its own status on and Set is not called, so both kinds of
  // failure are reported the same way below.
  Status set = value ? target->Set(*value) : value.status();
  if (!set) return ConsoleResult::Fail(text + ": " + set.error());
  return ConsoleResult::Ok();
}

ConsoleResult CmdCall(Console&, const CommandLine& line) {
  std::string text = Console::RestArgument(line, 1);
  // The last colon ends the path and the first dot after it ends the type name, so the path itself
  // may hold dots and colons. In `A/B:Door.Open(3)` the colon is at 3 and the dot at 8, which
  // gives the path `A/B`, the type `Door` and the method `Open(3)`.
  size_t colon = text.rfind(':');
  size_t dot = colon == std::string::npos ? std::string::npos : text.find('.', colon);
  if (dot == std::string::npos || dot + 1 == text.size()) return Usage(line);
  std::string path = text.substr(0, colon);
  std::string typeName = text.substr(colon + 1, dot - colon - 1);
  std::string method = text.substr(dot + 1);
  GameObject* o = ScenePath::Find(path);
  if (!o) return ConsoleResult::Fail("no object '" + path + "'");
  // The type is looked up before the component so that a misspelt type name and an object without
  // that component give different messages.
  const TypeInfo* type = TypeRegistry::Get().Find(typeName);
  if (!type) return ConsoleResult::Fail("unknown type '" + typeName + "'");
  Component* c = o->GetComponentByTypeName(typeName);
  if (!c) return ConsoleResult::Fail(fmt::format("'{}' has no {} component", o->path(), typeName));
  // `Method(3)` passes one integer.
  if (size_t open = method.find('('); open != std::string::npos) {
    if (method.back() != ')') return Usage(line);
    // For `Open(3)` the bracket is at 4 and the size is 7, so 7 - 4 - 2 = 1 character is taken:
    // `3`. The name is cut back to `Open` only after this, as the number is read from the same
    // string.
    std::string number = method.substr(open + 1, method.size() - open - 2);
    method.resize(open);
    int argument = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), argument);
    // The number must fill the brackets completely and fit in an int: `()`, `(3x)` and
    // `(99999999999)` all fail here and no method is called.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size())
      return ConsoleResult::Fail("'" + number + "' is not an integer argument");
    if (!CallMethod(*c, method, argument)) return ConsoleResult::Fail("no method '" + method + "' of one integer on " + typeName);
    return ConsoleResult::Ok();
  }
  if (!CallMethod(*c, method)) return ConsoleResult::Fail("no method '" + method + "' on " + typeName);
  return ConsoleResult::Ok();
}

ConsoleResult CmdActive(Console&, const CommandLine& line) {
  std::string path = Console::RestArgument(line, 1);
  if (path.empty()) return Usage(line);
  GameObject* o = ScenePath::Find(path);
  if (!o) return ConsoleResult::Fail("no object '" + path + "'");
  // An inactive object is an answer and not a failure; a script that needs a certain state has to
  // read the output.
  return ConsoleResult::Ok({path + " active = " + (o->activeInHierarchy() ? "true" : "false")});
}

// --- expect ---

bool IsNumeric(FieldKind k) { return k == FieldKind::Int || k == FieldKind::Float; }
bool IsVector(FieldKind k) {
  return k == FieldKind::Vector2 || k == FieldKind::Vector3 || k == FieldKind::Vector4 || k == FieldKind::Rotation ||
         k == FieldKind::Color;
}

// Component-wise closeness; rotation angles compare around the circle (359.99996 ~= 0).
bool Near(FieldKind kind, const Json& a, const Json& b) {
  // The limit holds for each component on its own and not for the length of the difference, and a
  // difference of exactly this much still passes.
  constexpr double kTolerance = 1e-4;
  if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= kTolerance;
  // Values of different shapes, such as a number and an array or arrays of different lengths, are
  // never near.
  if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_number() || !b[i].is_number()) return false;
    double d = a[i].get<double>() - b[i].get<double>();
    // The plain difference of 359.99996 and 0 is almost 360; DeltaAngle goes the short way round
    // and gives about 0.00004, which is within the tolerance.
    if (kind == FieldKind::Rotation)
      d = math::DeltaAngle(static_cast<float>(a[i].get<double>()), static_cast<float>(b[i].get<double>()));
    if (std::fabs(d) > kTolerance) return false;
  }
  return true;
}

// The equality behind == and !=. A float field set to 0.1 reads back as about 0.10000000149 once
// widened to double, which differs from the double 0.1 of the script; narrowed to float the two
// are the same. Kinds other than Int and Float use the exact comparison of Json, so vectors get no
// tolerance here and need `~=` for that.
bool SameValue(FieldKind kind, const Json& a, const Json& b) {
  // Floats compare at the field's own precision.
  if (kind == FieldKind::Float && a.is_number() && b.is_number())
    return static_cast<float>(a.get<double>()) == static_cast<float>(b.get<double>());
  if (kind == FieldKind::Int && a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  return a == b;
}

ConsoleResult CmdExpect(Console&, const CommandLine& line) {
  size_t next = 0;
  std::string text = Console::TargetArgument(line, 1, next);
  // Both the operator at `next` and at least one word of value after it must be there.
  if (text.empty() || next + 1 >= line.size()) return Usage(line);
  const std::string& op = line[next];
  static const char* kOps[] = {"==", "!=", "<", "<=", ">", ">=", "~="};
  bool knownOp = false;
  for (const char* o : kOps) knownOp = knownOp || op == o;
  // Refused before the target is resolved; the comparison at the end relies on this, as its last
  // branch takes whatever is left to be >=.
  if (!knownOp) return ConsoleResult::Fail("unknown comparison '" + op + "' (==, !=, <, <=, >, >=, ~=)");

  Result<ConsoleTarget> target = ConsoleTarget::Resolve(text);
  if (!target) return ConsoleResult::Fail(target.error());
  const FieldInfo& field = target->field();
  Result<Json> parsed = ValueText::Parse(field, line.Rest(next + 1));
  if (!parsed) return ConsoleResult::Fail(text + ": " + parsed.error());
  Json expected = std::move(parsed).value();
  if ((field.kind == FieldKind::Object || field.kind == FieldKind::ComponentRef) && expected.is_string()) {
    // A name stands for the object it finds, which get prints by its full path.
    GameObject* o = ScenePath::Find(expected.get<std::string>());
    if (!o) return ConsoleResult::Fail(text + ": no object '" + expected.get<std::string>() + "'");
    // From here on two path strings are compared, so a short name and a full path that find the
    // same object are equal. An expected value that is not a string skips this step.
    expected = o->path();
  }
  Json actual = target->Get();

  bool pass = false;
  if (op == "==" || op == "!=") {
    // For == the right side is true and the two must be the same; for != it is false and they must
    // differ.
    pass = SameValue(field.kind, actual, expected) == (op == "==");
  } else if (op == "~=") {
    if (!IsNumeric(field.kind) && !IsVector(field.kind))
      return ConsoleResult::Fail("'~=' compares numbers and vectors, and " + text + " is " + FieldKindName(field.kind));
    pass = Near(field.kind, actual, expected);
  } else {
    if (!IsNumeric(field.kind) || !actual.is_number())
      return ConsoleResult::Fail("'" + op + "' compares numbers, and " + text + " is " + FieldKindName(field.kind));
    double a = actual.get<double>(), b = expected.get<double>();
    // Both sides are narrowed to float as in SameValue. Otherwise a field holding 0.1 would fail
    // `<= 0.1`, because its widened value is slightly above the double 0.1.
    if (field.kind == FieldKind::Float) {
      a = static_cast<float>(a);
      b = static_cast<float>(b);
    }
    pass = op == "<" ? a < b : op == "<=" ? a <= b : op == ">" ? a > b : a >= b;
  }
  if (pass) return ConsoleResult::Ok();
  // Only a comparison that was made and did not hold ends with kExitExpectFailed. A bad target,
  // operator or value returns earlier with Fail's default code, so the exit code tells a failed
  // check from a faulty script. The message repeats the whole line as written, without its
  // comment.
  return ConsoleResult::Fail("expect failed: " + line.Rest(0) + " (actual " + ValueText::Print(field, actual) + ", expected " +
                                 op + " " + ValueText::Print(field, expected) + ")",
                             Console::kExitExpectFailed);
}

// --- misc ---

ConsoleResult CmdEcho(Console&, const CommandLine& line) { return ConsoleResult::Ok({Console::RestArgument(line, 1)}); }

ConsoleResult CmdHelp(Console&, const CommandLine&) {
  std::vector<std::string> out;
  // The table is sorted by name, so the list is alphabetical whatever the order of registration,
  // and it includes commands registered outside this file.
  for (const Console::Command* c : Console::Commands()) out.push_back(c->usage);
  return ConsoleResult::Ok(std::move(out));
}

ConsoleResult CmdScreenshot(Console&, const CommandLine& line) {
  std::string file = Console::RestArgument(line, 1);
  if (file.empty()) return ConsoleResult::Fail("usage: screenshot FILE");
  // TryInstance comes first so that Instance is reached only with an engine there. An engine may
  // also run without a platform, and both cases end in the same message.
  Platform* p = Engine::TryInstance() ? Engine::Instance().platform() : nullptr;
  if (!p) return ConsoleResult::Fail("screenshot: no window backend is running");
  if (Status saved = p->SaveScreenshot(file); !saved) return ConsoleResult::Fail("screenshot: " + saved.error());
  return ConsoleResult::Ok();
}

void RegisterBuiltins() {
  // Runs once per program although each Console's constructor calls it. A second run would put the
  // built-in handlers back over commands that were registered under the same names since.
  static bool done = false;
  if (done) return;
  done = true;
  Console::RegisterCommand("load", "load SCENE  load a scene at the next frame", CmdLoad);
  Console::RegisterCommand("frames", "frames N  run N frames", CmdFrames);
  Console::RegisterCommand("dt", "dt S  fixed unscaled frame step in seconds for the frames that follow", CmdDt);
  Console::RegisterCommand("seed", "seed N  reseed the shared random generator", CmdSeed);
  Console::RegisterCommand("key", "key down|up K  a key goes down or up at the next frame", CmdKey);
  Console::RegisterCommand("tap", "tap K  a key goes down at the next frame and up one frame later", CmdTap);
  Console::RegisterCommand("button", "button down|up LEFT|RIGHT|MIDDLE  a mouse button at the next frame", CmdButton);
  Console::RegisterCommand("mouse", "mouse DX [DY]  pointer movement in the next frame", CmdMouse);
  Console::RegisterCommand("scroll", "scroll S  wheel movement in the next frame", CmdScroll);
  Console::RegisterCommand("get", "get TARGET  print TARGET = VALUE", CmdGet);
  Console::RegisterCommand("set", "set TARGET VALUE  write a field or class-wide value", CmdSet);
  Console::RegisterCommand("call", "call PATH:Type.Method[(N)]  call a registered method (of one integer N)", CmdCall);
  Console::RegisterCommand("active", "active PATH  print whether the object is active in the hierarchy", CmdActive);
  Console::RegisterCommand("expect", "expect TARGET ==|!=|<|<=|>|>=|~= VALUE  end the run with code 1 unless it holds", CmdExpect);
  Console::RegisterCommand("echo", "echo TEXT  print the text", CmdEcho);
  Console::RegisterCommand("help", "help  list the commands", CmdHelp);
  Console::RegisterCommand("screenshot", "screenshot FILE  save the last frame as a PNG", CmdScreenshot);
}

}  // namespace

ConsoleResult ConsoleResult::Ok(std::vector<std::string> lines) {
  ConsoleResult r;
  r.output = std::move(lines);
  return r;
}

ConsoleResult ConsoleResult::Fail(std::string message, int exitCode) {
  ConsoleResult r;
  r.error = std::move(message);
  r.exitCode = exitCode;
  return r;
}

void Console::RegisterCommand(std::string name, std::string usage, Handler handler) {
  // The key is copied before `name` is moved from. The right side of an assignment is evaluated
  // first, so using `name` as the index would look up a moved-from string. A name already in the
  // table has its command replaced.
  std::string key = name;
  Table()[key] = Command{std::move(name), std::move(usage), std::move(handler)};
}

// The match is exact, case included; null when there is no such command.
const Console::Command* Console::FindCommand(std::string_view name) {
  auto& t = Table();
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

std::vector<const Console::Command*> Console::Commands() {
  std::vector<const Command*> out;
  for (const auto& [name, c] : Table()) out.push_back(&c);
  return out;
}

Console::Console() {
  RegisterConsoleTypes();
  RegisterBuiltins();
}

// A single quoted argument gives its text without quotes and with escapes applied; anything else
// gives the raw rest of the line. So `load "My Scene"` and `load My Scene` both mean My Scene,
// while `echo "a" b` keeps the quotes. Empty when there is no word at `first`.
std::string Console::RestArgument(const CommandLine& line, size_t first) {
  if (line.size() == first + 1 && line.words()[first].quoted) return line[first];
  return line.Rest(first);
}

// Answers the target that starts at word `first` and sets `next` to the word after it; empty when
// the line has no such word. A first word that is quoted, static or holds a colon is complete by
// itself.
std::string Console::TargetArgument(const CommandLine& line, size_t first, size_t& next) {
  next = first + 1;
  if (first >= line.size()) return {};
  const auto& w = line.words()[first];
  if (w.quoted || ConsoleTarget::LooksStatic(w.text) || w.text.find(':') != std::string::npos) return w.text;
  // An unquoted PATH with spaces runs up to the word that holds the colon.
  for (size_t k = first + 1; k < line.size(); ++k)
    if (!line.words()[k].quoted && line[k].find(':') != std::string::npos) {
      // In `set Big Door:Door.open true` word 1 has no colon and word 2 has, so the target is `Big
      // Door:Door.open` and `next` is 3, the value. Span takes the raw text, which keeps the
      // spaces inside the path as typed.
      next = k + 1;
      return line.Span(first, k);
    }
  // No later word has a colon either: the first word alone is handed back and the caller's Resolve
  // decides about it.
  return w.text;
}

bool Console::ParseNumber(std::string_view text, double& out) {
  // strtod needs a terminated string, which a string_view does not promise.
  std::string s(text);
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // All of the text must be used, so `1.5x` fails. The isfinite test refuses `inf`, `nan` and
  // numbers too large for a double such as 1e999. `out` may have been written even when the answer
  // is false.
  return end == s.c_str() + s.size() && std::isfinite(out);
}

bool Console::ParseInteger(std::string_view text, long long& out) {
  std::string s(text);
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would be taken for an overflow.
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  // Past the range strtoll answers its largest value, which is not what was written.
  return end == s.c_str() + s.size() && errno != ERANGE;
}

ConsoleResult Console::RunFrames(int count) {
  ConsoleResult fail;
  Engine* e = RunningEngine(fail);
  if (!e) return fail;
  // A quit can come from the application or from the platform, for example a closed window;
  // without a platform only the first counts.
  auto quitAsked = [e] {
    Platform* p = e->platform();
    return Application::quitRequested() || (p && p->quitRequested());
  };
  for (int i = 0; i < count; ++i) {
    // Asked before each frame, so no frame starts once a quit was requested. Stopping early is not
    // a failure: the result is Ok and quitting_ tells RunScriptText to stop.
    if (quitAsked()) {
      quitting_ = true;
      break;
    }
    // Kept to tell afterwards whether the frame replaced the scene. The name alone cannot show
    // that a reload of the current scene failed, as the old scene has the same name.
    Scene* before = e->activeScene();
    bool awaiting = requestedScene_.has_value();
    // The result below carries the reason of a failed load, so the engine need not log it.
    bool logged = e->logLoadErrors;
    if (awaiting) e->logLoadErrors = false;
    e->Frame();
    // Put back before the result is looked at, so that the early return below cannot leave the
    // engine's logging off.
    e->logLoadErrors = logged;
    if (awaiting) {
      std::string name = *requestedScene_;
      // Cleared whether or not the load worked: the request is checked after one frame only, and a
      // failure is not reported again by the next `frames`.
      requestedScene_.reset();
      Scene* now = e->activeScene();
      if (!now || now == before || now->name() != name)
        return ConsoleResult::Fail("scene '" + name + "' did not load" +
                                   (e->lastLoadError().empty() ? "" : ": " + e->lastLoadError()));
    }
  }
  // The test in the loop comes before a frame, so a quit raised during the last one is noticed
  // only here.
  if (quitAsked()) quitting_ = true;
  return ConsoleResult::Ok();
}

ConsoleResult Console::Execute(std::string_view text) {
  Result<CommandLine> line = CommandLine::Parse(text);
  if (!line) return ConsoleResult::Fail(line.error());
  // Blank lines and lines with only a comment have no words and succeed; this also makes sure that
  // word 0 exists below.
  if (line->empty()) return ConsoleResult::Ok();
  const Command* c = FindCommand((*line)[0]);
  if (!c) return ConsoleResult::Fail("unknown command '" + (*line)[0] + "'");
  return c->handler(*this, *line);
}

ConsoleResult Console::RunScript(const std::string& path) {
  Result<std::string> text = ReadWholeFile(path);
  if (!text) return ConsoleResult::Fail(text.error());
  return RunScriptText(*text, path);
}

ConsoleResult Console::RunScriptText(std::string_view text, const std::string& label) {
  ConsoleResult all;
  size_t start = 0;
  int lineNumber = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    // Set before the command runs, as nothing below may skip it. For the text "a\n" it becomes 2,
    // the text's size, and the loop makes one more pass over an empty line, which does nothing.
    start = end + 1;
    ++lineNumber;
    ConsoleResult r = Execute(raw);
    // Output is passed on before the result is tested, so what a failing command printed is not
    // lost. onOutput gets each line as soon as its command is done; the string is moved into the
    // total only after that.
    for (auto& out : r.output) {
      if (onOutput) onOutput(out);
      all.output.push_back(std::move(out));
    }
    if (!r.ok()) {
      all.exitCode = r.exitCode;
      // Lines count from 1 and blank or comment lines count too, so the number matches the one an
      // editor shows. The first failure ends the script and its exit code is handed on unchanged.
      all.error = label + ":" + std::to_string(lineNumber) + ": " + r.error;
      return all;
    }
    // Tested after the error, so a command that fails while the program is quitting still reports
    // its failure. Otherwise the rest of the script is dropped and the result stays a success.
    if (quitting_) {
      Log::Info("script {} stopped at line {}: the program is quitting", label, lineNumber);
      return all;
    }
    if (end == text.size()) break;
  }
  return all;
}

}  // namespace engine
