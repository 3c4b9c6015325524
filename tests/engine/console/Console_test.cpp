// The console language: each command on a small room built in code, the printed forms of every
// kind of value and reading them back, path rules, comparisons, quoting, and exit codes.
#include "support/EngineFixture.h"

#include "engine/console/Console.h"
#include "engine/console/ConsoleInput.h"
#include "engine/core/Input.h"
#include "engine/scene/TypeBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace engine;

namespace {

// Element type of Dial's `slots` list. The strings given to the builder are the member names a
// command writes between braces. A member left out keeps its default, so `{score: 1}` reads back
// as `{letter: "", score: 1}`, while an unregistered name such as `grade` is refused.
struct Slot {
  std::string letter;
  int score = 0;
  static void Reflect(RecordBuilder<Slot>& r) { r.Field("letter", &Slot::letter).Field("score", &Slot::score); }
};

// The component that the commands act on, with fields covering the kinds of value the console
// prints and reads. The initial values are part of the tests: GetPrintsEveryKindOfValue spells
// most of them out as text, so changing a default here means changing the expected strings there.
class Dial : public Behaviour {
 public:
  // The class-wide values are shared by the whole process and outlive each fixture. The
  // ConsoleTest constructor puts both back, since otherwise a test that sets `isFacingDown` would
  // change what a later one reads.
  static inline bool isFacingDown = false;
  static inline int level = 1;
  bool flag = false;
  int count = 0;
  // 0.1 has no exact float, which makes this default a check on precision: it must print as
  // 0.100000001, nine significant digits being enough to read the same float back.
  float speed = 0.1f;
  std::string label;
  // One UTF-16 unit that becomes three bytes in UTF-8, so the printed form is the quoted bytes e7
  // ad 94 and not a number.
  char16_t glyph = u'\u7b54';
  Vector2 v2{1.5f, -2};
  Vector3 v3{1, 2, 3};
  Vector4 v4{0, 0.25f, 0.5f, 1};
  // The identity, with w first. The console shows a rotation as three angles in degrees, so this
  // prints as (0, 0, 0) and not as four components.
  Quaternion turn{1, 0, 0, 0};
  Color tint{1, 0.5f, 0, 1};
  // References print as the full path of the object they lead to, or as null when empty or when
  // their target has been freed. `peer` also needs a Dial on the named object: setting it to
  // `Probe` is refused.
  Ref<GameObject> target;
  Ref<Dial> peer;
  std::vector<std::string> words{"a", "b c"};
  std::vector<Slot> slots{{"A", 2}};
  // Registered with Private below, which does not hide it from the console: the tests both read
  // and write it by name.
  float secret = 7;
  // Raised by Poke and PokeBy and registered through a getter alone, so a command can read it but
  // `set` answers "read-only".
  int calls = 0;

  void Poke() { ++calls; }
  void PokeBy(int n) { calls += n; }
  // Destruction takes effect at the end of the frame. After `call ...Vanish` a reference still
  // prints the object's path, and it turns to null once `frames 1` has run.
  void Vanish() { GameObject::Destroy(&gameObject()); }
  // The strings here are the names that commands use. Poke and PokeBy are registered alike but
  // differ in signature, and the console looks them up apart: `Poke(1)` finds no method of one
  // integer, and `PokeBy` without parentheses finds no method either.
  static void Reflect(TypeBuilder<Dial>& t) {
    t.Field("flag", &Dial::flag)
        .Field("count", &Dial::count)
        .Field("speed", &Dial::speed)
        .Field("label", &Dial::label)
        .Field("glyph", &Dial::glyph)
        .Field("v2", &Dial::v2)
        .Field("v3", &Dial::v3)
        .Field("v4", &Dial::v4)
        .Field("turn", &Dial::turn)
        .Field("tint", &Dial::tint)
        .Field("target", &Dial::target)
        .Field("peer", &Dial::peer)
        .Field("words", &Dial::words)
        .Field("slots", &Dial::slots)
        .Private("secret", &Dial::secret)
        .ReadOnly("calls", [](const Dial& d) { return d.calls; })
        .Method("Poke", &Dial::Poke)
        .Method("Vanish", &Dial::Vanish)
        .Method("PokeBy", &Dial::PokeBy)
        .Static("isFacingDown", &Dial::isFacingDown)
        .Static("level", &Dial::level);
  }
};

// Writes what the input looked like in each Update.
class InputProbe : public Behaviour {
 public:
  // Static because the scene creates the component, leaving the test no instance to hand the list
  // to. It points at the fixture's `inputFrames` without owning it and is null while no fixture is
  // alive.
  static inline std::vector<std::string>* frames = nullptr;
  // Adds one string per frame, an empty one when nothing happened, so that a position in the list
  // is a frame number. `tap E` followed by three frames gives "Edown Eheld", "Eup" and "".
  void Update() override {
    std::string s;
    if (Input::GetKeyDown(KeyCode::E)) s += "Edown ";
    if (Input::GetKey(KeyCode::E)) s += "Eheld ";
    if (Input::GetKeyUp(KeyCode::E)) s += "Eup ";
    if (Input::GetMouseButtonDown(0)) s += "Ldown ";
    if (Input::GetMouseButton(0)) s += "Lheld ";
    if (Input::GetMouseButtonUp(0)) s += "Lup ";
    if (Input::GetMouseButtonDown(1)) s += "Rdown ";
    // Axes are written only when they moved. The numbers are the scaled axis values, not the
    // pixels or notches of the command: `mouse 10 -5` gives x1 y0.5 and `scroll 2` gives w0.2.
    if (float x = Input::GetAxis("Mouse X"); x != 0) s += fmt::format("x{} ", x);
    if (float y = Input::GetAxis("Mouse Y"); y != 0) s += fmt::format("y{} ", y);
    if (float w = Input::GetAxis("Mouse ScrollWheel"); w != 0) s += fmt::format("w{} ", w);
    // Drops the space after the last word. The check is needed because pop_back on an empty string
    // is undefined.
    if (!s.empty()) s.pop_back();
    if (frames) frames->push_back(s);
  }
};

// Registers the types and two scenes but loads neither, so a test starts with no active scene and
// calls LoadRoom or runs `load` itself. Lines go through `console`; results are checked in its
// output and directly on the objects.
class ConsoleTest : public testsupport::EngineTest {
 protected:
  ConsoleTest() {
    // The registered names are what a command writes before the dot, as in `Teacher:Dial.count`.
    TypeRegistry::Get().Register<Dial, Behaviour>("Dial");
    TypeRegistry::Get().Register<InputProbe, Behaviour>("InputProbe");
    Dial::isFacingDown = false;
    Dial::level = 1;
    InputProbe::frames = &inputFrames;
    // The builder runs anew at each load, which gives a fresh room with default values even when
    // an earlier load's objects were changed or destroyed. It captures the fixture, so it must not
    // run after the fixture is gone.
    engine.RegisterScene("Room", [this](Scene& s) {
      auto make = [&](const char* name, Transform* parent) { return engine.CreateObject(name, &s, parent); };
      // The order of creation matters. Canvas and its children come before the root objects made
      // later, which is why the bare name `Twin` finds the one under Canvas (count 2) and not the
      // root one (count 1).
      GameObject* cam = make("Main Camera", nullptr);
      cam->tag = "MainCamera";
      cam->transform().localPosition = Vector3(0, 1, -10);
      // Holds quotes so that printing must escape them and a comparison must read the escapes
      // back.
      cam->AddComponent<Dial>().label = "say \"hi\"";
      GameObject* canvas = make("Canvas", nullptr);
      GameObject* answer = make("Answer", &canvas->transform());
      // Switches off everything below it, so Guide_Phone (1) starts inactive and its Dial has not
      // woken. Tests use this to show that console paths reach inactive objects and that
      // activation wakes components.
      answer->SetActive(false);
      // The space and the parentheses are deliberate input for the parser: the path must survive
      // without quotes, and in `call Guide_Phone (1):Dial.Poke` the (1) belongs to the name and is
      // no argument.
      make("Guide_Phone (1)", &answer->transform())->AddComponent<Dial>().count = 5;
      make("Twin", &canvas->transform())->AddComponent<Dial>().count = 2;
      make("Twin", nullptr)->AddComponent<Dial>().count = 1;
      make("Teacher", nullptr)->AddComponent<Dial>();
      make("Probe", nullptr)->AddComponent<InputProbe>();
      // Comes last because the child it refers to has to exist first. The value must print as the
      // full path Canvas/Answer/Guide_Phone (1).
      cam->GetComponent<Dial>()->target = &answer->transform().GetChild(0)->gameObject();
    });
    engine.RegisterScene("Empty", [](Scene&) {});
  }
  // The static pointer would otherwise still lead to `inputFrames` after that vector is destroyed
  // with the fixture.
  ~ConsoleTest() override { InputProbe::frames = nullptr; }

  void LoadRoom() { ASSERT_TRUE(engine.LoadSceneNow("Room")); }
  // Runs lines that must succeed and returns their output.
  std::vector<std::string> Run(std::initializer_list<const char*> lines) {
    // Collects the output of all lines in order. A failing line is reported but does not stop the
    // rest, and a command that prints nothing adds nothing, so the result may be shorter than the
    // list of lines.
    std::vector<std::string> out;
    for (const char* l : lines) {
      ConsoleResult r = console.Execute(l);
      EXPECT_EQ(r.exitCode, 0) << l << ": " << r.error;
      out.insert(out.end(), r.output.begin(), r.output.end());
    }
    return out;
  }
  // Returns the first output line, which has the form `target = value`. When there is none it
  // returns an empty string, so a failed `get` shows up as a mismatch and not as an access past
  // the end.
  std::string Get(const std::string& target) {
    ConsoleResult r = console.Execute("get " + target);
    EXPECT_EQ(r.exitCode, 0) << target << ": " << r.error;
    return r.output.empty() ? std::string() : r.output[0];
  }
  Dial* DialOn(const char* path) { return ScenePathDial(path); }
  // GameObject::Find passes over inactive objects, unlike the console's own path lookup. This
  // gives null for Guide_Phone (1) until Answer is switched on, so callers that dereference the
  // result must name an active object that has a Dial.
  static Dial* ScenePathDial(const char* path) {
    GameObject* o = GameObject::Find(path);
    return o ? o->GetComponent<Dial>() : nullptr;
  }

  Console console;
  std::vector<std::string> inputFrames;
};

TEST_F(ConsoleTest, GetPrintsEveryKindOfValue) {
  LoadRoom();
  struct Case {
    const char* target;
    const char* printed;
  };
  // Text is quoted and escaped while numbers, vectors and paths stay bare. Floats show the stored
  // value, not the decimal that was typed: the fixed step of 0.02 prints as 0.0199999996.
  const Case cases[] = {
      {"Main Camera:Dial.flag", "false"},
      {"Main Camera:Dial.count", "0"},
      {"Main Camera:Dial.speed", "0.100000001"},
      {"Main Camera:Dial.label", R"("say \"hi\"")"},
      {"Main Camera:Dial.glyph", "\"\xe7\xad\x94\""},
      {"Main Camera:Dial.v2", "(1.5, -2)"},
      {"Main Camera:Dial.v3", "(1, 2, 3)"},
      {"Main Camera:Dial.v4", "(0, 0.25, 0.5, 1)"},
      {"Main Camera:Dial.turn", "(0, 0, 0)"},
      {"Main Camera:Dial.tint", "(1, 0.5, 0, 1)"},
      {"Main Camera:Dial.target", "Canvas/Answer/Guide_Phone (1)"},
      {"Main Camera:Dial.peer", "null"},
      {"Main Camera:Dial.words", R"(["a", "b c"])"},
      {"Main Camera:Dial.slots", R"([{letter: "A", score: 2}])"},
      {"Main Camera:Dial.secret", "7"},
      {"Main Camera:Dial.enabled", "true"},
      {"Main Camera:Transform.position", "(0, 1, -10)"},
      {"Main Camera:GameObject.tag", "\"MainCamera\""},
      {"Guide_Phone (1):GameObject.activeInHierarchy", "false"},
      {"Guide_Phone (1):GameObject.path", "\"Canvas/Answer/Guide_Phone (1)\""},
      {"Dial.isFacingDown", "false"},
      {"Dial.level", "1"},
      {"Time.timeScale", "1"},
      {"Time.fixedDeltaTime", "0.0199999996"},
  };
  // The target is echoed as it was written: `Guide_Phone (1)` stays short on the left of the
  // equals sign, whereas an object printed as a value gets its full path.
  for (const Case& c : cases) EXPECT_EQ(Get(c.target), std::string(c.target) + " = " + c.printed);
  // A quoted target prints without its quotes.
  EXPECT_EQ(Get("\"Main Camera:Dial.count\""), "Main Camera:Dial.count = 0");
}

TEST_F(ConsoleTest, SetReadsValuesAsGetPrintsThem) {
  LoadRoom();
  struct Case {
    const char* target;
    const char* written;
    const char* printed;
  };
  // The rows share one room and run in order, so a later row for the same field starts from what
  // an earlier one wrote. Vectors are accepted with or without brackets. A colour of three numbers
  // gets alpha 1, and in "#FF000080" the last byte is 128, so alpha is 128/255 = 0.501960814.
  const Case cases[] = {
      {"Main Camera:Dial.flag", "true", "true"},
      {"Main Camera:Dial.count", "-12", "-12"},
      {"Main Camera:Dial.speed", "2.5", "2.5"},
      {"Main Camera:Dial.label", R"("two words # not a comment")", R"("two words # not a comment")"},
      {"Main Camera:Dial.label", "bare words", R"("bare words")"},
      {"Main Camera:Dial.glyph", "\"B\"", "\"B\""},
      {"Main Camera:Dial.v2", "(3, 4)", "(3, 4)"},
      {"Main Camera:Dial.v3", "0 0 4", "(0, 0, 4)"},
      {"Main Camera:Dial.v3", "(-1.5, 2, 1e3)", "(-1.5, 2, 1000)"},
      {"Main Camera:Dial.v4", "[1, 2, 3, 4]", "(1, 2, 3, 4)"},
      {"Main Camera:Dial.tint", "\"#FF000080\"", "(1, 0, 0, 0.501960814)"},
      {"Main Camera:Dial.tint", "0 1 0", "(0, 1, 0, 1)"},
      {"Main Camera:Dial.target", "Teacher", "Teacher"},
      {"Main Camera:Dial.target", "Canvas/Twin", "Canvas/Twin"},
      {"Main Camera:Dial.target", "null", "null"},
      {"Main Camera:Dial.peer", "\"Guide_Phone (1)\"", "Canvas/Answer/Guide_Phone (1)"},
      {"Main Camera:Dial.words", R"(["x", "y, z"])", R"(["x", "y, z"])"},
      {"Main Camera:Dial.words", "[]", "[]"},
      {"Main Camera:Dial.slots", R"([{letter: "B", score: 3}, {score: 1}])",
       R"([{letter: "B", score: 3}, {letter: "", score: 1}])"},
      {"Main Camera:Dial.secret", "0.5", "0.5"},
      {"Main Camera:Transform.position", "1 2 3", "(1, 2, 3)"},
      {"Main Camera:GameObject.tag", "Player", "\"Player\""},
      {"Dial.isFacingDown", "true", "true"},
      {"Time.timeScale", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.written);
    // The value is pasted in raw. Its quotes reach the parser, which is what keeps the `#` in "two
    // words # not a comment" from starting a comment.
    ConsoleResult r = console.Execute(std::string("set ") + c.target + " " + c.written);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(Get(c.target), std::string(c.target) + " = " + c.printed);
  }
  // Reads the variables themselves, since a `get` that agrees with a `set` would not prove that
  // the engine's own state changed.
  EXPECT_TRUE(Dial::isFacingDown);
  EXPECT_EQ(Time::GetTimeScale(), 0.0f);
  // Renaming changes what the name finds.
  Run({"set Main Camera:GameObject.name \"Head Camera\""});
  EXPECT_EQ(Get("Head Camera:GameObject.path"), "Head Camera:GameObject.path = \"Head Camera\"");
  EXPECT_EQ(console.Execute("get Main Camera:GameObject.name").exitCode, Console::kExitBadScript);
  // Puts the name back because the next check looks the object up as Main Camera again.
  Run({"set Head Camera:GameObject.name \"Main Camera\""});
  EXPECT_EQ(DialOn("Main Camera")->slots[0].letter, "B");
}

TEST_F(ConsoleTest, SetActiveSelfSwitchesTheObjectLikeSetActive) {
  LoadRoom();
  // Only Canvas is switched off, yet Twin below it reports false: `active` tells the state in the
  // hierarchy, not the object's own flag. It also finds Twin while inactive, where
  // GameObject::Find returns null.
  Run({"set Canvas:GameObject.activeSelf false"});
  EXPECT_EQ(Run({"active Twin"}), std::vector<std::string>{"Twin active = false"});
  EXPECT_EQ(GameObject::Find("Canvas/Twin"), nullptr);
  // Both switches are needed. Guide_Phone (1) has Canvas and Answer above it, and Answer has been
  // off since the room was built.
  Run({"set Canvas:GameObject.activeSelf true", "set Answer:GameObject.activeSelf true"});
  EXPECT_EQ(Run({"active Canvas/Answer/Guide_Phone (1)"}),
            std::vector<std::string>{"Canvas/Answer/Guide_Phone (1) active = true"});
  // Activation went through the engine: the newly active component woke up.
  EXPECT_TRUE(GameObject::Find("Guide_Phone (1)")->GetComponent<Dial>()->awoken());
}

TEST_F(ConsoleTest, BadTargetsAndValuesEndTheRunWithCode2) {
  LoadRoom();
  struct Case {
    const char* line;
    const char* fragment;
  };
  // The number rows sit just outside or far beyond a limit. 1e39 exceeds the largest float (about
  // 3.4e38), twenty nines do not fit in 64 bits, and 4294967296 is 2^32, which would turn into 0
  // if it were cut to 32 bits before the range check.
  const Case cases[] = {
      {"get Nobody:Dial.count", "no object 'Nobody'"},
      {"get Main Camera:Gizmo.count", "unknown type 'Gizmo'"},
      {"get Teacher:Transform.nothing", "no field 'nothing' on Transform"},
      {"get Probe:Dial.count", "'Probe' has no Dial component"},
      {"get Dial.nothing", "no class-wide value 'nothing' on Dial"},
      {"get Gizmo.value", "unknown type 'Gizmo'"},
      {"get Main Camera", "expected Type.field or PATH:Type.field"},
      {"set Main Camera:Dial.count three", "expected an integer"},
      {"set Main Camera:Dial.count 1.5", "expected an integer"},
      {"set Main Camera:Dial.v3 1 2", "expected (x, y, z)"},
      {"set Main Camera:Dial.v3 (1, 2, 3", "expected (x, y, z)"},
      {"set Main Camera:Dial.flag yes", "expected true or false"},
      {"set Main Camera:Dial.target Nobody", "no object at path 'Nobody'"},
      {"set Main Camera:Dial.peer Probe", "no component of the expected type"},
      {"set Main Camera:Dial.calls 3", "read-only"},
      {"set Time.deltaTime 1", "read-only"},
      {"set Main Camera:Dial.slots [{grade: 1}]", "unknown member 'grade'"},
      {"set Main Camera:Dial.count", "usage: set"},
      {"set Main Camera:Dial.count 1 2", "unexpected text"},
      {"set Main Camera:Dial.label \"open", "unterminated quote"},
      {"call Teacher:Dial.Poek", "no method 'Poek' on Dial"},
      {"call Teacher:Dial", "usage: call"},
      {"active Nobody", "no object 'Nobody'"},
      {"key down Hyper", "unknown key 'Hyper'"},
      {"key sideways E", "usage: key"},
      {"tap", "usage: tap"},
      {"button down THUMB", "unknown mouse button 'THUMB'"},
      {"mouse left", "usage: mouse"},
      {"scroll", "usage: scroll"},
      {"frames -1", "usage: frames"},
      {"frames many", "usage: frames"},
      {"dt 0", "usage: dt"},
      {"seed -3", "usage: seed"},
      {"load", "usage: load"},
      {"expect Time.timeScale = 1", "unknown comparison '='"},
      {"expect Time.timeScale ==", "usage: expect"},
      {"expect Main Camera:Dial.label < \"b\"", "compares numbers"},
      {"expect Main Camera:Dial.flag ~= true", "compares numbers and vectors"},
      {"lod Room", "unknown command 'lod'"},
      {"set Main Camera:Dial.speed 1e300", "float range"},
      {"set Main Camera:Dial.v3 0 1e39 0", "expected [x, y, z]"},
      {"set Time.timeScale 1e30", "time scale from 0 to 100"},
      {"set Time.timeScale 100.5", "time scale from 0 to 100"},
      {"set Time.timeScale -1", "time scale from 0 to 100"},
      {"mouse 1e300", "movement beyond"},
      {"mouse 1 -2e6", "movement beyond"},
      {"scroll 1e7", "movement beyond"},
      {"frames 99999999999999999999", "usage: frames"},
      {"frames 4294967296", "at most 100000000"},
      {"seed 99999999999999999999", "usage: seed"},
  };
  for (const Case& c : cases) {
    ConsoleResult r = console.Execute(c.line);
    EXPECT_EQ(r.exitCode, Console::kExitBadScript) << c.line;
    // Compares a fragment, so the wording around it may change without breaking the table.
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.line << " gave: " << r.error;
  }
  // Nothing was changed by the refused writes.
  EXPECT_EQ(DialOn("Main Camera")->count, 0);
  // `1 2` and `0 1e39 0` both hold usable leading numbers. The vector must be read as a whole
  // before anything is stored, or x and y would have changed here.
  EXPECT_EQ(DialOn("Main Camera")->v3, Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(DialOn("Main Camera")->speed, 0.1f);
  EXPECT_EQ(Time::GetTimeScale(), 1.0f);
  EXPECT_EQ(Time::frameCount, 0);  // no refused `frames` ran any
}

TEST_F(ConsoleTest, TimeScaleTakesItsWholeRangeFromCodeAndConsole) {
  // NaN needs its own case: it compares false with both limits, so a test for "below 0 or above
  // 100" would let it through.
  EXPECT_FALSE(Time::SetTimeScale(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(Time::SetTimeScale(-0.5f));
  EXPECT_EQ(Time::GetTimeScale(), 1.0f);
  Run({"set Time.timeScale 100", "frames 1"});
  // The fixture's step is 1/60 s, so a scale of 100 gives about 1.667 s. That is more than the 1/3
  // s limit on a step, which applies before scaling.
  EXPECT_FLOAT_EQ(Time::deltaTime, 100.0f / 60.0f);
  Run({"set Time.timeScale 0"});
  EXPECT_EQ(Time::GetTimeScale(), 0.0f);
}

TEST_F(ConsoleTest, PathsFindInactiveObjectsInSceneOrderAndPersistentOnesLast) {
  LoadRoom();
  // Keeper has a name of its own and the second Teacher repeats one from the room. The first shows
  // that persistent objects are found at all, the second that an object of the scene wins: the
  // expected count is 4, not 40.
  GameObject* keeper = GameObject::Create("Keeper");
  keeper->AddComponent<Dial>().count = 9;
  GameObject* teacherCopy = GameObject::Create("Teacher");
  teacherCopy->AddComponent<Dial>().count = 40;
  GameObject::DontDestroyOnLoad(keeper);
  GameObject::DontDestroyOnLoad(teacherCopy);
  DialOn("Teacher")->count = 4;
  // Canvas/Twin comes before the root Twin in scene order.
  EXPECT_EQ(Get("Twin:Dial.count"), "Twin:Dial.count = 2");
  EXPECT_EQ(Get("Canvas/Twin:Dial.count"), "Canvas/Twin:Dial.count = 2");
  EXPECT_EQ(Get("Guide_Phone (1):Dial.count"), "Guide_Phone (1):Dial.count = 5");
  EXPECT_EQ(Get("Canvas/Answer/Guide_Phone (1):Dial.count"), "Canvas/Answer/Guide_Phone (1):Dial.count = 5");
  EXPECT_EQ(Get("Teacher:Dial.count"), "Teacher:Dial.count = 4");
  EXPECT_EQ(Get("Keeper:Dial.count"), "Keeper:Dial.count = 9");
  // A path is from a root: "Answer/Guide_Phone (1)" is no root's path.
  EXPECT_EQ(console.Execute("get Answer/Guide_Phone (1):Dial.count").exitCode, Console::kExitBadScript);
}

TEST_F(ConsoleTest, CallRunsTheRegisteredMethod) {
  LoadRoom();
  // The call in the middle goes to another object, and an inactive one. Teacher ends with 2 and
  // not 3, so a call reaches just the object that is named.
  Run({"call Teacher:Dial.Poke", "call Guide_Phone (1):Dial.Poke", "call Teacher:Dial.Poke"});
  EXPECT_EQ(DialOn("Teacher")->calls, 2);
  EXPECT_EQ(Run({"get Teacher:Dial.calls"}), std::vector<std::string>{"Teacher:Dial.calls = 2"});
}

TEST_F(ConsoleTest, CallPassesOneIntegerToAMethodThatTakesIt) {
  LoadRoom();
  // Starts at 0, adds 3 and then -1, which leaves 2. The refused calls below must not move that
  // number.
  Run({"call Teacher:Dial.PokeBy(3)", "call Teacher:Dial.PokeBy(-1)"});
  EXPECT_EQ(DialOn("Teacher")->calls, 2);
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"call Teacher:Dial.PokeBy(x)", "'x' is not an integer argument"},
      {"call Teacher:Dial.PokeBy()", "'' is not an integer argument"},
      {"call Teacher:Dial.PokeBy(99999999999)", "'99999999999' is not an integer argument"},
      {"call Teacher:Dial.Poke(1)", "no method 'Poke' of one integer on Dial"},
      {"call Teacher:Dial.PokeBy", "no method 'PokeBy' on Dial"},
      {"call Teacher:Dial.PokeBy(2", "usage: call"},
  };
  // 99999999999 is a well-formed number but larger than a 32-bit int holds, and it is refused like
  // `x` or an empty argument instead of being cut down.
  for (const Case& c : cases) {
    ConsoleResult r = console.Execute(c.line);
    EXPECT_EQ(r.exitCode, Console::kExitBadScript) << c.line;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.line << ": " << r.error;
  }
  EXPECT_EQ(DialOn("Teacher")->calls, 2);
}

TEST_F(ConsoleTest, AReferenceToAnObjectThatIsGonePrintsNull) {
  // Keeper is persistent, so its fields outlive a scene load.
  GameObject* keeper = GameObject::Create("Keeper");
  keeper->AddComponent<Dial>();
  GameObject::DontDestroyOnLoad(keeper);
  // A second persistent object to serve as a target. Keeper's reference to it must still print
  // Shelf after the scene load that turns a reference to Main Camera into null.
  GameObject::Create("Shelf")->AddComponent<Dial>();
  GameObject::DontDestroyOnLoad(GameObject::Find("Shelf"));
  struct Case {
    const char* field;  // a field of a Dial, set to `value` first
    const char* value;
    const char* printed;           // as printed before the target goes
    std::vector<const char*> end;  // the lines that end the target
    const char* after;             // as printed after them
  };
  const Case cases[] = {
      // Destroy: the object still answers until the end of the frame.
      {"Main Camera:Dial.target", "Teacher", "Teacher", {"call Teacher:Dial.Vanish"}, "Teacher"},
      {"Main Camera:Dial.target", "Teacher", "Teacher", {"call Teacher:Dial.Vanish", "frames 1"}, "null"},
      {"Main Camera:Dial.peer", "Canvas/Twin", "Canvas/Twin", {"call Canvas/Twin:Dial.Vanish", "frames 1"}, "null"},
      // Another object's end leaves it be.
      {"Main Camera:Dial.target",
       "Guide_Phone (1)",
       "Canvas/Answer/Guide_Phone (1)",
       {"call Canvas/Twin:Dial.Vanish", "frames 1"},
       "Canvas/Answer/Guide_Phone (1)"},
      // A scene load frees the old scene's objects but not the persistent ones.
      {"Keeper:Dial.target", "Main Camera", "Main Camera", {"load Empty", "frames 1"}, "null"},
      {"Keeper:Dial.peer", "Main Camera", "Main Camera", {"load Empty", "frames 1"}, "null"},
      {"Keeper:Dial.target", "Shelf", "Shelf", {"load Empty", "frames 1"}, "Shelf"},
      {"Keeper:Dial.peer", "Shelf", "Shelf", {"load Empty", "frames 1"}, "Shelf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value + " then " + c.end.back());
    // Each row needs a whole room: earlier rows destroy Teacher or Twin or leave Empty as the
    // active scene. Keeper and Shelf are not rebuilt by this, as they outlive the load.
    ASSERT_TRUE(engine.LoadSceneNow("Room"));
    ASSERT_EQ(console.Execute(std::string("set ") + c.field + " " + c.value).exitCode, 0);
    EXPECT_EQ(Get(c.field), std::string(c.field) + " = " + c.printed);
    // Stops at the first line that fails, since the value checked afterwards means nothing unless
    // all the lines took effect.
    for (const char* line : c.end) ASSERT_EQ(console.Execute(line).exitCode, 0) << line;
    EXPECT_EQ(Get(c.field), std::string(c.field) + " = " + c.after);
    Run({"frames 1"});  // the first case's destruction is still pending
  }
}

TEST_F(ConsoleTest, ExpectComparesWithEveryOperator) {
  LoadRoom();
  // 2.5 is exact in binary. Floats near it are about 0.00000024 apart, so 2.5000001 in the table
  // rounds to the same value and `==` holds.
  DialOn("Main Camera")->speed = 2.5f;
  DialOn("Main Camera")->turn = math::Euler(0, 359.99999f, 0);
  struct Case {
    const char* line;
    int exitCode;
  };
  // Order matters: the `set` row changes `turn` for the two rows after it. Angles compare around
  // the circle, so 450 matches 90 (450 - 360) and also -270 (90 - 360). The `~=` rows bracket the
  // tolerance: a difference of 0.00009 passes and one of 0.0002 fails.
  const Case cases[] = {
      {"expect Main Camera:Dial.speed == 2.5", 0},
      {"expect Main Camera:Dial.speed == 2.5000001", 0},  // the same float
      {"expect Main Camera:Dial.speed == 2.6", 1},
      {"expect Main Camera:Dial.speed != 2.6", 0},
      {"expect Main Camera:Dial.speed != 2.5", 1},
      {"expect Main Camera:Dial.speed < 3", 0},
      {"expect Main Camera:Dial.speed < 2.5", 1},
      {"expect Main Camera:Dial.speed <= 2.5", 0},
      {"expect Main Camera:Dial.speed > 2.5", 1},
      {"expect Main Camera:Dial.speed >= 2.5", 0},
      {"expect Main Camera:Dial.speed ~= 2.50009", 0},
      {"expect Main Camera:Dial.speed ~= 2.5002", 1},
      {"expect Main Camera:Dial.count == 0", 0},
      {"expect Main Camera:Dial.count > -1", 0},
      {"expect Main Camera:Dial.v3 == (1, 2, 3)", 0},
      {"expect Main Camera:Dial.v3 == 1 2 3", 0},
      {"expect Main Camera:Dial.v3 ~= (1.00005, 2, 2.99995)", 0},
      {"expect Main Camera:Dial.v3 ~= (1.001, 2, 3)", 1},
      {"expect Main Camera:Dial.turn ~= (0, 0, 0)", 0},  // 359.99999 is next to 0
      {"expect Main Camera:Dial.turn ~= (0, 0.001, 0)", 1},
      {"set Main Camera:Dial.turn (0, 450, 0)", 0},
      {"expect Main Camera:Dial.turn ~= (0, 90, 0)", 0},
      {"expect Main Camera:Dial.turn ~= 0 -270 0", 0},
      {"expect Main Camera:Dial.label == \"say \\\"hi\\\"\"", 0},
      {"expect Main Camera:Dial.label != \"hi\"", 0},
      {"expect Main Camera:Dial.flag == false", 0},
      {"expect Main Camera:Dial.target == Guide_Phone (1)", 0},  // a name stands for its object
      {"expect Main Camera:Dial.target == Canvas/Answer/Guide_Phone (1)", 0},
      {"expect Main Camera:Dial.target == Teacher", 1},
      {"expect Main Camera:Dial.peer == null", 0},
      {"expect Main Camera:Dial.words == [\"a\", \"b c\"]", 0},
      {"expect Main Camera:Dial.slots == [{letter: \"A\", score: 2}]", 0},
      {"expect Main Camera:Dial.tint == (1, 0.5, 0, 1)", 0},
      {"expect Time.timeScale == 1", 0},
      {"expect Dial.level >= 1", 0},
      {"expect Main Camera:Transform.position ~= 0 1 -10", 0},
  };
  for (const Case& c : cases) {
    ConsoleResult r = console.Execute(c.line);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.line << ": " << r.error;
  }
}

TEST_F(ConsoleTest, FailedExpectPrintsTheLineAndBothValues) {
  LoadRoom();
  // The message repeats the line without its trailing comment. The expected value is printed in
  // the console's own form, so `1 2 4` comes back as (1, 2, 4).
  ConsoleResult r = console.Execute("expect Main Camera:Dial.v3 == 1 2 4   # the third");
  EXPECT_EQ(r.exitCode, Console::kExitExpectFailed);
  EXPECT_EQ(r.error, "expect failed: expect Main Camera:Dial.v3 == 1 2 4 (actual (1, 2, 3), expected == (1, 2, 4))");
}

TEST_F(ConsoleTest, FramesRunOnTheFixedStepThatDtSets) {
  LoadRoom();
  // 0.25 is exact in binary, so four steps add up to exactly 1 and the printed time has no stray
  // digits.
  Run({"dt 0.25", "frames 4"});
  EXPECT_EQ(Get("Time.time"), "Time.time = 1");
  EXPECT_EQ(Get("Time.frameCount"), "Time.frameCount = 4");
  // The step is clamped to 1/3 s, and scaled.
  Run({"dt 1", "set Time.timeScale 0.5", "frames 1"});
  EXPECT_EQ(Get("Time.unscaledDeltaTime"), "Time.unscaledDeltaTime = 0.333333343");
  EXPECT_EQ(Get("Time.deltaTime"), "Time.deltaTime = 0.166666672");
}

TEST_F(ConsoleTest, SeedGivesTheSameDraws) {
  Run({"seed 42"});
  // Declarators are evaluated from left to right, so `a` is the first draw and `b` the second.
  // Checking both shows that the sequence repeats, not just its first number.
  float a = Random::value(), b = Random::value();
  Run({"seed 42"});
  EXPECT_EQ(Random::value(), a);
  EXPECT_EQ(Random::value(), b);
}

TEST_F(ConsoleTest, InputCommandsReachTheNextFramesAsAPlayersWould) {
  LoadRoom();
  // Gets the room's first frame out of the way, and the clear below drops its entry, so the lists
  // that follow begin with the frame after the command.
  Run({"frames 1"});
  inputFrames.clear();
  // A tap presses in the next frame and releases in the one after it. The third frame shows that
  // nothing is left over.
  Run({"tap E", "frames 3"});
  EXPECT_EQ(inputFrames, (std::vector<std::string>{"Edown Eheld", "Eup", ""}));

  inputFrames.clear();
  Run({"key down E", "frames 2", "key up E", "frames 1"});
  EXPECT_EQ(inputFrames, (std::vector<std::string>{"Edown Eheld", "Eheld", "Eup"}));

  inputFrames.clear();
  // Movement and scrolling count for one frame, so the second frame has only "Lheld". Button names
  // are read in either case. The last command is followed by no frame and leaves no entry; it
  // releases the right button.
  Run({"button down LEFT", "mouse 10 -5", "scroll 2", "frames 2", "button up left", "button down RIGHT", "frames 1",
       "button up RIGHT"});
  EXPECT_EQ(inputFrames, (std::vector<std::string>{"Ldown Lheld x1 y0.5 w0.2", "Lheld", "Lup Rdown"}));
}

TEST_F(ConsoleTest, LoadTakesEffectAtTheNextFrameAndAFailedLoadIsCode2) {
  // `load` only asks for the scene and succeeds at once. This is why `load Nowhere` passes through
  // Run further down and the failure comes from the `frames` command after it.
  Run({"load Room"});
  EXPECT_EQ(engine.activeScene(), nullptr);  // a script starts with no scene
  Run({"frames 1"});
  ASSERT_NE(engine.activeScene(), nullptr);
  EXPECT_EQ(engine.activeScene()->name(), "Room");
  Run({"load Nowhere"});
  // Created after the request, so it records just what is logged while the frames run.
  LogCapture log;
  ConsoleResult r = console.Execute("frames 5");
  EXPECT_EQ(r.exitCode, Console::kExitBadScript);
  EXPECT_NE(r.error.find("scene 'Nowhere' did not load: no scene named 'Nowhere'"), std::string::npos) << r.error;
  // The console reports the reason; the log does not say it a second time.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(engine.activeScene()->name(), "Room");
  // One frame from before plus the one in which the load failed; the other four of `frames 5` did
  // not run.
  EXPECT_EQ(Time::frameCount, 2);  // the run of frames stopped at the failed load
}

TEST_F(ConsoleTest, ScriptsStopAtTheFirstFailingLineAndNameIt) {
  std::vector<std::string> streamed;
  console.onOutput = [&](const std::string& l) { streamed.push_back(l); };
  const char* script =
      "# a comment line\n"
      "\n"
      "load Room   # trailing comment\n"
      "frames 1\n"
      "get Teacher:Dial.count\n"
      "expect Teacher:Dial.count == 1\n"
      "echo never reached\n";
  // The second argument is just the name put in front of messages; the text comes from the string
  // and no file is opened.
  ConsoleResult r = console.RunScriptText(script, "room.txt");
  EXPECT_EQ(r.exitCode, Console::kExitExpectFailed);
  EXPECT_EQ(r.error, "room.txt:6: expect failed: expect Teacher:Dial.count == 1 (actual 0, expected == 1)");
  EXPECT_EQ(streamed, std::vector<std::string>{"Teacher:Dial.count = 0"});
  // Output is passed to the callback and also kept in the result, so a caller that prints from the
  // callback must not print the result again.
  EXPECT_EQ(r.output, streamed);

  ConsoleResult bad = console.RunScriptText("echo one\nfly away\necho two", "bad.txt");
  EXPECT_EQ(bad.exitCode, Console::kExitBadScript);
  EXPECT_EQ(bad.error, "bad.txt:2: unknown command 'fly'");

  // Uses a Windows line ending and has no newline at the end: the carriage return must not become
  // part of the first line, and the last line must still run. The two spaces inside the quotes are
  // kept.
  ConsoleResult good = console.RunScriptText("echo \"a  b\"\r\necho done", "good.txt");
  EXPECT_EQ(good.exitCode, 0) << good.error;
  EXPECT_EQ(good.output, (std::vector<std::string>{"a  b", "done"}));
}

TEST_F(ConsoleTest, RunScriptReadsAFileAndAMissingOneIsCode2) {
  namespace fs = std::filesystem;
  fs::path file = fs::path(testing::TempDir()) / "console_script.txt";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before RunScript opens the file.
  std::ofstream(file) << "load Room\nframes 2\nexpect Time.frameCount == 2\n";
  ConsoleResult r = console.RunScript(file.string());
  EXPECT_EQ(r.exitCode, 0) << r.error;
  fs::remove(file);
  ConsoleResult missing = console.RunScript(file.string());
  EXPECT_EQ(missing.exitCode, Console::kExitBadScript);
  EXPECT_NE(missing.error.find("console_script.txt"), std::string::npos);
}

TEST_F(ConsoleTest, ModulesAddCommandsByName) {
  int seen = 0;
  // Registration is by name on the class, not on one console. The handler holds `seen` by
  // reference, so `wave` may run only while this test's variable exists.
  Console::RegisterCommand("wave", "wave N  test command", [&](Console&, const CommandLine& line) {
    seen = static_cast<int>(line.size());
    return ConsoleResult::Ok({"waved " + Console::RestArgument(line, 1)});
  });
  ConsoleResult r = console.Execute("wave \"to the class\"");
  EXPECT_EQ(r.exitCode, 0);
  // The count includes the command word itself, and the quoted phrase is a single word: "wave" and
  // "to the class". RestArgument from index 1 then gives the phrase without its quotes.
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(r.output, std::vector<std::string>{"waved to the class"});
  bool listed = false;
  // rfind with position 0 tests whether the line starts with the text. The help line given at
  // registration must be listed as it was written.
  for (const auto& line : console.Execute("help").output) listed = listed || line.rfind("wave N", 0) == 0;
  EXPECT_TRUE(listed);
}

TEST(CommandLineTest, SplitsWordsQuotesAndComments) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    // The line as it is kept for messages: comment and trailing blanks are cut, but leading
    // blanks, quotes and escapes stay as typed.
    const char* kept;
  };
  // A `#` starts a comment only outside quotes and at the start of a word, so `a#b` stays whole. A
  // pair of empty quotes is still a word, which lets a command receive an empty string.
  const Case cases[] = {
      {"  get  Time.timeScale  ", {"get", "Time.timeScale"}, "  get  Time.timeScale"},
      {"set \"Main Camera:Dial.label\" \"a # b\" # note",
       {"set", "Main Camera:Dial.label", "a # b"},
       "set \"Main Camera:Dial.label\" \"a # b\""},
      {"echo \"say \\\"hi\\\" \\\\ ok\"", {"echo", "say \"hi\" \\ ok"}, "echo \"say \\\"hi\\\" \\\\ ok\""},
      {"# only a comment", {}, ""},
      {"echo a#b", {"echo", "a#b"}, "echo a#b"},
      {"echo \"\"", {"echo", ""}, "echo \"\""},
  };
  for (const Case& c : cases) {
    Result<CommandLine> line = CommandLine::Parse(c.line);
    // Must stop the test on failure, because the words are read through the result just below.
    ASSERT_TRUE(line) << c.line;
    std::vector<std::string> words;
    for (const auto& w : line->words()) words.push_back(w.text);
    EXPECT_EQ(words, c.words) << c.line;
    EXPECT_EQ(line->line(), c.kept) << c.line;
  }
  Result<CommandLine> open = CommandLine::Parse("echo \"open");
  EXPECT_FALSE(open);
  EXPECT_EQ(open.error(), "unterminated quote");
}

}  // namespace
