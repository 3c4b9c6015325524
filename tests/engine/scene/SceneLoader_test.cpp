// The scene loader: a good file with a prefab, overrides, forward references and listeners
// builds exactly what it says; every kind of broken file fails whole with one error line that
// names the file, the object and the field, and leaves nothing behind.
#include "support/EngineFixture.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/TypeBuilder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

using namespace engine;

namespace {

// One entry of a Gadget's onClick list. The target is a reference, but the component and method
// stay plain strings that are looked up again at each call. The names given in Reflect are the
// keys a scene file must use inside an onClick element.
struct Listener {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  static void Reflect(RecordBuilder<Listener>& r) {
    r.Field("target", &Listener::target).Field("component", &Listener::component).Field("method", &Listener::method);
  }
};

class Gadget : public Behaviour {
 public:
  // Shared by all gadgets and only ever raised by Awake, so the fixture's constructor and each
  // broken case set it back to zero before a load they want to count.
  static inline int awakeCount = 0;
  int count = 0;
  float speed = 1;
  std::string label;
  bool flag = false;
  Vector3 offset{0};
  Color tint{};
  Ref<GameObject> target;
  Ref<Gadget> peer;
  std::vector<Ref<GameObject>> items;
  std::vector<Listener> onClick;
  // Registered through Private, so the registry knows the field, but a scene file that sets it is
  // refused as a run-time field.
  float secret = 0;
  // Raised by both Poke and Fire. JSON sees it only as the read-only pokeCount, so no file can set
  // it.
  int pokes = 0;

  void Awake() override { ++awakeCount; }
  void Poke() { ++pokes; }
  // Runs its listeners as a button's click does.
  void Fire() {
    ++pokes;
    // The component is looked up by name on every call. A listener whose target is null, or whose
    // target lacks the component, is skipped silently; a method call that comes back false fails
    // the running test.
    for (const Listener& l : onClick)
      if (Component* c = l.target ? l.target->GetComponentByTypeName(l.component) : nullptr) {
        EXPECT_TRUE(CallMethod(*c, l.method)) << l.method;
      }
  }
  // These names are what scene files write and what the error lines quote, as in "Gadget.count".
  // Renaming one here breaks the inline texts and the expected fragments further down.
  static void Reflect(TypeBuilder<Gadget>& t) {
    t.Field("count", &Gadget::count)
        .Field("speed", &Gadget::speed)
        .Field("label", &Gadget::label)
        .Field("flag", &Gadget::flag)
        .Field("offset", &Gadget::offset)
        .Field("tint", &Gadget::tint)
        .Field("target", &Gadget::target)
        .Field("peer", &Gadget::peer)
        .Field("items", &Gadget::items)
        .Field("onClick", &Gadget::onClick)
        .Private("secret", &Gadget::secret)
        .ReadOnly("pokeCount", [](const Gadget& g) { return g.pokes; })
        .Method("Poke", &Gadget::Poke)
        .Method("Fire", &Gadget::Fire);
  }
};

// Sets up an engine whose scenes come from two places: a name found in texts is parsed from
// memory, any other name is read from the assets root. Tests load by name and then inspect the
// live objects through the path helpers.
class SceneLoaderTest : public testsupport::EngineTest {
 protected:
  SceneLoaderTest() {
    // Component types are found by their registered name, so this must come before any load.
    // "Gizmo" is not registered here, and the broken cases rely on that to get an unknown type.
    TypeRegistry::Get().Register<Gadget, Behaviour>("Gadget");
    Gadget::awakeCount = 0;
    SceneLoader::SetAssetsRoot(CRIBSHEET_FIXTURES_DIR);
    // Inline texts first, then the fixture files.
    engine.SetSceneSource([this](const std::string& name, Scene& into) {
      // The text is always labelled "inline.json", whatever scene name was asked for. The broken
      // cases look for that label in the error line.
      if (auto it = texts.find(name); it != texts.end()) return SceneLoader::LoadSceneText(it->second, "inline.json", into);
      return SceneLoader::LoadScene(name, into);
    });
  }
  // The root is set through a static call and would outlive this fixture, so it is cleared to keep
  // one test's folder from reaching the next.
  ~SceneLoaderTest() override { SceneLoader::SetAssetsRoot(""); }

  // A missing object is reported as a failure that does not stop the test, and null is still
  // returned. Callers that go on to use the pointer need their own ASSERT if they are to stop
  // cleanly.
  GameObject* At(const std::string& path) {
    GameObject* o = ScenePathFind(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // Splits at the first slash: "Canvas/Answer/Guide_Phone (1)" looks for the root "Canvas" and
  // then for "Answer/Guide_Phone (1)" below it. Without a slash the whole path is the root's name.
  // Going through the transforms also reaches inactive objects, which the tests of Canvas/Answer
  // need.
  static GameObject* ScenePathFind(const std::string& path) {
    Scene* s = Engine::Instance().activeScene();
    if (!s) return nullptr;
    size_t slash = path.find('/');
    GameObject* root = s->FindRoot(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
  }
  // Null has two meanings here: the object is missing, which At has already reported, or it exists
  // without a Gadget, which is not reported.
  Gadget* GadgetAt(const std::string& path) {
    GameObject* o = At(path);
    return o ? o->GetComponent<Gadget>() : nullptr;
  }

  // Scene texts by scene name. The scene source reads the map at load time, so a test can add or
  // replace an entry right up to the load.
  std::map<std::string, std::string> texts;
};

TEST_F(SceneLoaderTest, GoodSceneBuildsObjectsTransformsAndValues) {
  ASSERT_TRUE(engine.LoadSceneNow("Good")) << engine.lastLoadError();
  GameObject* cam = At("Main Camera");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->tag, "MainCamera");
  EXPECT_EQ(cam->transform().localPosition, Vector3(0, 1.2f, -2));
  Vector3 e = cam->transform().localEulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 90, 1e-3);
  EXPECT_NEAR(e.z, 0, 1e-3);
  Gadget* g = cam->GetComponent<Gadget>();
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->speed, 2.5f);
  EXPECT_TRUE(g->flag);
  EXPECT_EQ(g->offset, Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(g->tint.r, 1.0f);
  EXPECT_FLOAT_EQ(g->tint.a, 128.0f / 255.0f);
  // Untagged by default, active unless told otherwise.
  EXPECT_EQ(At("Canvas")->tag, "Untagged");
  EXPECT_FALSE(At("Canvas/Answer")->activeSelf());
}

TEST_F(SceneLoaderTest, ReferencesResolveForwardAndIntoInactiveObjects) {
  ASSERT_TRUE(engine.LoadSceneNow("Good")) << engine.lastLoadError();
  Gadget* cam = GadgetAt("Main Camera");
  ASSERT_NE(cam, nullptr);
  // This target lies under Canvas/Answer, which is switched off in the scene, so a lookup limited
  // to active objects would leave the reference null.
  EXPECT_EQ(cam->target, At("Canvas/Answer/Guide_Phone (1)"));
  ASSERT_EQ(cam->items.size(), 2u);
  EXPECT_EQ(cam->items[0], At("Teacher"));
  EXPECT_EQ(cam->items[1], At("Canvas/Answer"));
  // Main Camera's items point to Teacher and Teacher's peer points back to Main Camera. Whichever
  // object comes first in the file, one of the two references has to name an object that comes
  // later.
  EXPECT_EQ(GadgetAt("Teacher")->peer, cam);

  Gadget* guide = GadgetAt("Canvas/Answer/Guide_Phone (1)");
  ASSERT_NE(guide, nullptr);
  ASSERT_EQ(guide->onClick.size(), 1u);
  EXPECT_EQ(guide->onClick[0].target, At("Teacher"));
  EXPECT_EQ(guide->onClick[0].component, "Gadget");
  EXPECT_EQ(guide->onClick[0].method, "Poke");
}

TEST_F(SceneLoaderTest, LoadedReferencesGoWithTheirSceneAndStayWithPersistentObjects) {
  ASSERT_TRUE(engine.LoadSceneNow("Good")) << engine.lastLoadError();
  // Only these two objects are carried over to the next scene. The rest of "Good" goes away with
  // it, which leaves the kept gadgets holding references to both living and destroyed objects.
  GameObject::DontDestroyOnLoad(At("Main Camera"));
  GameObject::DontDestroyOnLoad(At("Teacher"));
  texts["Bare"] = R"({"objects": [{"name": "Floor"}]})";
  engine.RequestSceneLoad("Bare");
  engine.Frame();
  ASSERT_EQ(engine.activeScene()->name(), "Bare");
  struct Case {
    const char* holder;  // a persistent object with a Gadget
    const char* field;
    // The field as JSON after the switch: a living reference reads as its object's path, a dead
    // one as null.
    Json after;
  };
  // The items held Teacher and Canvas/Answer. The array must keep its length of two, with null in
  // the second place, rather than close the gap.
  const Case cases[] = {
      {"Main Camera", "target", nullptr},  // was Canvas/Answer/Guide_Phone (1)
      {"Main Camera", "items", Json::array({"Teacher", nullptr})},
      {"Teacher", "peer", "Main Camera"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.holder) + ":Gadget." + c.field);
    // At would search only the roots of the active scene, which is now "Bare", so the kept objects
    // are found through GameObject::Find.
    GameObject* holder = GameObject::Find(c.holder);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(testsupport::FieldOf(*holder->GetComponent<Gadget>(), c.field), c.after);
  }
}

TEST_F(SceneLoaderTest, PrefabInstanceTakesOverridesExtrasAndKeepsItsOwnReferences) {
  ASSERT_TRUE(engine.LoadSceneNow("Good")) << engine.lastLoadError();
  GameObject* desk = At("Desk (3)");
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(desk->tag, "Furniture");
  EXPECT_EQ(desk->transform().localPosition, Vector3(2, 0, 1));  // the instance's transform
  EXPECT_EQ(desk->transform().localScale, Vector3(1, 0.8f, 1));  // the prefab's, not overridden
  // The prefab's own Gadget is expected first and the one added by the instance second; the
  // indexes below depend on that order.
  auto gadgets = desk->GetComponents<Gadget>();
  ASSERT_EQ(gadgets.size(), 2u);
  EXPECT_EQ(gadgets[0]->label, "front desk");  // override beats the prefab's "desk"
  EXPECT_EQ(gadgets[0]->count, 1);
  EXPECT_EQ(gadgets[1]->label, "extra");
  EXPECT_NE(At("Desk (3)/Sticker"), nullptr);

  Gadget* drawer = GadgetAt("Desk (3)/Drawer");
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->count, 7);
  // "Desk/Drawer" and "Desk" in the prefab file mean this instance's objects.
  EXPECT_EQ(gadgets[0]->target, At("Desk (3)/Drawer"));
  EXPECT_EQ(drawer->peer, gadgets[0]);

  GameObject* phone = At("Desk (3)/Drawer/Phone");
  EXPECT_TRUE(phone->activeSelf());
  // A Gadget inside the instance can also point out of it, here to the scene's root object
  // Teacher.
  EXPECT_EQ(phone->GetComponent<Gadget>()->target, At("Teacher"));
}

TEST_F(SceneLoaderTest, NestedPrefabsResolveWithinTheirOwnInstance) {
  ASSERT_TRUE(engine.LoadSceneNow("Good")) << engine.lastLoadError();
  // Both desks have a child called Drawer. A lookup that took the first match for the whole row
  // would give both of them the same drawer, so each desk is checked against its own.
  Gadget* first = GadgetAt("Row A/Desk (1)");
  Gadget* second = GadgetAt("Row A/Desk (2)");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->target, At("Row A/Desk (1)/Drawer"));
  EXPECT_EQ(second->target, At("Row A/Desk (2)/Drawer"));
  EXPECT_EQ(GadgetAt("Row A/Desk (1)/Drawer")->count, 2);
  EXPECT_EQ(GadgetAt("Row A/Desk (2)/Drawer")->count, 5);
  // The second desk's drawer points to the first desk, so references may also cross from one
  // nested instance to its sibling.
  EXPECT_EQ(GadgetAt("Row A/Desk (2)/Drawer")->target, At("Row A/Desk (1)"));
  EXPECT_EQ(At("Row A/Desk (2)")->transform().localPosition, Vector3(1.5f, 0, 0));
}

TEST_F(SceneLoaderTest, LoadedSceneGoesLiveWholeAndListenersCallThroughTheRegistry) {
  ASSERT_TRUE(engine.LoadSceneNow("Good")) << engine.lastLoadError();
  // Awake for the active objects only: the inactive Answer subtree sleeps.
  int active = 0;
  // Adds up gadgets, not objects, because one object can hold several: Desk (3) has two and must
  // add two to the total.
  engine.Visit(
      [&](GameObject& o) {
        active += static_cast<int>(o.GetComponents<Gadget>().size());
        return true;
      },
      engine::Reach::Active);
  EXPECT_EQ(Gadget::awakeCount, active);
  EXPECT_FALSE(GadgetAt("Canvas/Answer/Guide_Phone (1)")->awoken());

  // The guide has not woken, yet its listener data is already filled in and its target resolved,
  // so the call can be made through it. Teacher's pokes then go from 0 to 1.
  const Listener& l = GadgetAt("Canvas/Answer/Guide_Phone (1)")->onClick[0];
  ASSERT_TRUE(CallMethod(*l.target->GetComponentByTypeName(l.component), l.method));
  EXPECT_EQ(GadgetAt("Teacher")->pokes, 1);
}

TEST_F(SceneLoaderTest, ReloadReadsTheFileAgain) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(testing::TempDir()) / "scene_reload_assets";
  fs::create_directories(root / "scenes");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next load. Opening it again truncates the file, so the second write replaces the
  // first.
  auto write = [&](int count) {
    std::ofstream(root / "scenes" / "Room.json")
        << R"({"objects": [{"name": "Box", "components": [{"type": "Gadget", "count": )" << count << "}]}]}";
  };
  write(1);
  SceneLoader::SetAssetsRoot(root.string());
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  // This change exists only in memory. Finding the label empty after the reload shows that the
  // object was built anew and not merely updated with the new count.
  GadgetAt("Box")->label = "changed at run time";
  write(2);
  SceneManager::ReloadActiveScene();
  engine.Frame();
  ASSERT_NE(engine.activeScene(), nullptr);
  EXPECT_EQ(engine.activeScene()->name(), "Room");
  EXPECT_EQ(GadgetAt("Box")->count, 2);
  EXPECT_EQ(GadgetAt("Box")->label, "");
  fs::remove_all(root);
}

TEST_F(SceneLoaderTest, AssetsRootComesFromSetterThenEnvironmentThenDefault) {
  SceneLoader::SetAssetsRoot("");
  // Removed first, so that a value from the shell that runs the tests cannot take the place of the
  // default.
  unsetenv("CRIBSHEET_ASSETS");
  EXPECT_EQ(SceneLoader::AssetsRoot(), CRIBSHEET_DEFAULT_ASSETS);
  // The root has already been asked for once above. The new value must still show, so the
  // environment is read again and not remembered from the first call.
  setenv("CRIBSHEET_ASSETS", "/tmp/from-env", 1);
  EXPECT_EQ(SceneLoader::AssetsRoot(), "/tmp/from-env");
  EXPECT_EQ(SceneLoader::ScenePath("Level_1"), "/tmp/from-env/scenes/Level_1.json");
  // The environment variable is still set at this point, so the path below proves that the setter
  // wins over it.
  SceneLoader::SetAssetsRoot("/tmp/set");
  EXPECT_EQ(SceneLoader::PrefabPath("Desk"), "/tmp/set/prefabs/Desk.json");
  // The environment belongs to the whole process, so the variable is taken out again for the tests
  // that follow.
  unsetenv("CRIBSHEET_ASSETS");
}

// --- broken files ---

struct BrokenCase {
  const char* name;
  // Not owned. It points into the static strings inside BrokenCases, which must outlive the
  // returned table.
  const char* text;
  std::vector<const char*> fragments;  // all must appear in the one error line
};

std::string SceneText(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

// An object without a Gadget, to be put in front of another one. It ends in a comma, so it is only
// valid JSON when a further object follows.
const std::string kTwo = R"({"name": "B"}, )";

// Pairs each broken text with the fragments its error must contain. The texts are static because
// the cases keep only c_str pointers, which would dangle if the strings died on return.
std::vector<BrokenCase> BrokenCases() {
  // The table below picks these by position, so add new texts at the end: one inserted in the
  // middle shifts every later index. The blank entry at index 30 is there to hold its place, so
  // that the long prefab name stays at 31.
  static const std::vector<std::string> texts = {
      SceneText(R"({"name": "A", "components": [{"type": "Gizmo"}]})"),
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "speeed": 2}]})"),
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "secret": 2}]})"),
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "pokeCount": 2}]})"),
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "count": "three"}]})"),
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "offset": [1, 2]}]})"),
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "target": "Nobody"}]})"),
      SceneText(R"({"name": "A", "children": [{"name": "C"}], "components": [{"type": "Gadget", "target": "A/Nope"}]})"),
      SceneText(kTwo + R"({"name": "A", "components": [{"type": "Gadget", "peer": "B"}]})"),
      SceneText(R"({"prefab": "Chair", "name": "Seat"})"),
      SceneText(R"({"prefab": "Desk", "overrides": {"Shelf:Gadget.count": 1}})"),
      SceneText(R"({"prefab": "Desk", "overrides": {"Drawer:Gadget.size": 1}})"),
      SceneText(R"({"prefab": "Desk", "overrides": {"Drawer:Gizmo.size": 1}})"),
      SceneText(R"({"prefab": "Desk", "overrides": {"Drawer:Gadget.count": true}})"),
      SceneText(
          R"({"name": "A", "components": [{"type": "Gadget", "onClick": [{"target": "A", "component": "Gadget", "method": "Poek"}]}]})"),
      SceneText(
          R"({"name": "A", "components": [{"type": "Gadget", "onClick": [{"target": "A", "component": "Gizmo", "method": "Poke"}]}]})"),
      SceneText(
          kTwo +
          R"({"name": "A", "components": [{"type": "Gadget", "onClick": [{"target": "B", "component": "Gadget", "method": "Poke"}]}]})"),
      SceneText(R"({"name": "A", "compnents": []})"),
      SceneText(R"({"tag": "Player"})"),
      R"({"objects": [{"name": "A",)",
      SceneText(R"({"prefab": "Loop"})"),
      SceneText(R"({"name": "A", "components": [{"type": "Transform"}]})"),
      SceneText(R"({"name": "A", "active": "yes"})"),
      SceneText(R"({"name": "A", "children": [{"prefab": "BrokenShelf"}]})"),
      SceneText(R"({"name": "A", "transform": {"position": [1, 2, "3"]}})"),
      R"({"objs": []})",
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "speed": 1e999}]})"),
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "speed": -1e300}]})"),
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "offset": [0, 3.5e38, 0]}]})"),
      SceneText(R"({"name": "A", "transform": {"rotation": [0, 1e39, 0]}})"),
      SceneText(std::string(150 * 30, ' ')),  // replaced below: children nested 150 deep
      SceneText(R"({"name": "A", "children": [{"prefab": ")" + std::string(5000, 'p') + R"("}]})"),
      SceneText(R"({"name": "A", "children": [{"prefab": "Fan1"}]})"),
      SceneText(R"({"name": "A", "components": [{"type": "Gadget", "label": "x", "count": 2147483648}]})"),
      SceneText(R"({"name": "A", "ta\ng": "x"})"),
  };
  // Wraps a leaf in 150 objects, each the only child of the one around it. That is well past the
  // 100 levels named in the expected message. Every closing piece is the same, so they can be
  // appended in any order.
  static const std::string deep = [] {
    std::string open, close;
    for (int i = 0; i < 150; ++i) {
      open += R"({"name": "N", "children": [)";
      close += "]}";
    }
    return SceneText(open + R"({"name": "Leaf"})" + close);
  }();
  // The number cases step through the limits. 1e999 fits no double; 1e300 fits a double but no
  // float; 3.5e38 is just above the largest float, about 3.4e38; 2147483648 is one more than the
  // largest 32-bit int. In the last case the key holds a real newline once parsed, and the message
  // must show it as a backslash and an n to stay on one line.
  return {
      {"unknown type", texts[0].c_str(), {"inline.json", "A", "unknown component type 'Gizmo'"}},
      {"unknown field", texts[1].c_str(), {"inline.json", "A", "Gadget.speeed", "no field"}},
      {"run-time field", texts[2].c_str(), {"A", "Gadget.secret", "run-time field"}},
      {"read-only field", texts[3].c_str(), {"A", "Gadget.pokeCount", "read-only"}},
      {"wrong kind", texts[4].c_str(), {"A", "Gadget.count", "expected an integer"}},
      {"short vector", texts[5].c_str(), {"A", "Gadget.offset", "expected [x, y, z]"}},
      {"unknown path", texts[6].c_str(), {"A", "Gadget.target", "no object at path 'Nobody'"}},
      {"unknown child path", texts[7].c_str(), {"A", "Gadget.target", "'A/Nope'"}},
      {"reference lacks component", texts[8].c_str(), {"A", "Gadget.peer", "'B'", "no component"}},
      {"unknown prefab", texts[9].c_str(), {"Seat", "unknown prefab 'Chair'"}},
      {"override path", texts[10].c_str(), {"Desk", "no object 'Shelf'"}},
      {"override field", texts[11].c_str(), {"Desk/Drawer", "Gadget.size", "no field"}},
      {"override type", texts[12].c_str(), {"Desk/Drawer", "unknown component type 'Gizmo'"}},
      {"override kind", texts[13].c_str(), {"Desk/Drawer", "Gadget.count", "expected an integer"}},
      {"listener method", texts[14].c_str(), {"A", "Gadget.onClick", "element 0", "no method 'Poek'"}},
      {"listener component", texts[15].c_str(), {"A", "Gadget.onClick", "unknown component type 'Gizmo'"}},
      {"listener target lacks component", texts[16].c_str(), {"A", "Gadget.onClick", "'B' has no Gadget"}},
      {"unknown object key", texts[17].c_str(), {"inline.json: A: unknown key 'compnents'"}},
      {"missing name", texts[18].c_str(), {"objects[0]", "name"}},
      {"syntax error", texts[19].c_str(), {"inline.json", "line 1"}},
      {"prefab contains itself", texts[20].c_str(), {"Loop", "contains itself"}},
      {"transform as component", texts[21].c_str(), {"A", "\"transform\" key"}},
      {"active not bool", texts[22].c_str(), {"A", "active", "true or false"}},
      {"error inside a prefab names its file", texts[23].c_str(), {"inline.json", "A/Shelf", "BrokenShelf.json", "Gadget.count"}},
      {"transform value", texts[24].c_str(), {"A", "transform.position"}},
      {"no objects array", texts[25].c_str(), {"inline.json", "unknown key 'objs'"}},
      {"number beyond a double", texts[26].c_str(), {"inline.json", "1e999"}},
      {"number beyond a float", texts[27].c_str(), {"inline.json", "A", "Gadget.speed", "float range"}},
      {"vector beyond a float", texts[28].c_str(), {"inline.json", "A", "Gadget.offset"}},
      {"rotation beyond a float", texts[29].c_str(), {"inline.json", "A", "transform.rotation"}},
      {"children nested too deep", deep.c_str(), {"inline.json", "N/N/N", "nested deeper than 100 levels"}},
      {"prefab name too long", texts[31].c_str(), {"inline.json", "A/children[0]", "prefab name of 5000 bytes: not a file name"}},
      {"prefabs expand too far", texts[32].c_str(), {"inline.json", "more than 50000 objects", "Fan"}},
      {"integer beyond an int", texts[33].c_str(), {"inline.json", "A", "Gadget.count", "32-bit"}},
      {"newline in a key", texts[34].c_str(), {"inline.json", "A", "unknown key 'ta\\ng'"}},
  };
}

TEST_F(SceneLoaderTest, BrokenFilesFailWholeWithOneErrorLine) {
  // A running scene is needed first, so that there is something for each failed load to leave
  // untouched.
  ASSERT_TRUE(engine.LoadSceneNow("Plain"));
  Scene* before = engine.activeScene();
  size_t objects = engine.objectCount();
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.name);
    texts["Bad"] = c.text;
    // Loading "Plain" may itself have woken gadgets, so the count restarts for each case.
    Gadget::awakeCount = 0;
    LogCapture log;
    EXPECT_FALSE(engine.LoadSceneNow("Bad"));
    // Has to be an ASSERT: the check below takes the last captured line, which is undefined when
    // there is none.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string& line = engine.lastLoadError();
    EXPECT_EQ(log.lines().back().text, line);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Each fragment is searched for on its own, so the wording between them may change without
    // breaking the test, and so may their order.
    for (const char* f : c.fragments) EXPECT_NE(line.find(f), std::string::npos) << "missing '" << f << "' in: " << line;
    // Nothing half-built stays, nothing woke up, and the old scene still runs.
    EXPECT_EQ(engine.objectCount(), objects);
    EXPECT_EQ(Gadget::awakeCount, 0);
    EXPECT_EQ(engine.activeScene(), before);
  }
}

TEST_F(SceneLoaderTest, MissingSceneFileAndBrokenFixtureFailThroughTheFrame) {
  // One capture spans both failed loads, so the final count of two means one error line for each.
  LogCapture log;
  engine.RequestSceneLoad("NoSuchScene");
  engine.Frame();
  EXPECT_EQ(engine.activeScene(), nullptr);
  EXPECT_NE(engine.lastLoadError().find("NoSuchScene"), std::string::npos);
  engine.RequestSceneLoad("Broken");
  engine.Frame();
  EXPECT_EQ(engine.activeScene(), nullptr);
  EXPECT_NE(engine.lastLoadError().find("Broken.json: Cube: components[0]: unknown component type 'NoSuchComponent'"),
            std::string::npos)
      << engine.lastLoadError();
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// The names of 300 and 5000 bytes are longer than the 255 bytes common Linux file systems allow
// for one name. The name with a zero byte is built with an explicit length of 6; without it the
// string would stop at "Pl".
TEST_F(SceneLoaderTest, NamesTheFileSystemRefusesAreMissingScenes) {
  ASSERT_TRUE(engine.LoadSceneNow("Plain"));
  Scene* before = engine.activeScene();
  // Names that would reach out of the scenes folder are refused too, even where a file is there.
  for (const std::string& name : {std::string(300, 's'), std::string(5000, 's'), std::string("Pl\0ain", 6), std::string(),
                                  std::string("../scenes/Plain"), std::string("./Plain"), std::string("..\\scenes\\Plain")}) {
    SCOPED_TRACE(name.substr(0, 40));
    LogCapture log;
    EXPECT_FALSE(engine.LoadSceneNow(name));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(engine.lastLoadError().find("no scene named"), std::string::npos) << engine.lastLoadError();
    // One of the names is itself 300 bytes long, so a message below that size cannot contain it
    // whole.
    EXPECT_LT(engine.lastLoadError().size(), 300u);  // the name is not repeated at length
    EXPECT_FALSE(SceneLoader::SceneExists(name));
    EXPECT_EQ(engine.activeScene(), before);
  }
}

// For A, the listener's inner call to Fire is refused. For B the chain is B, C, then B again, and
// that third call is refused. Each object is therefore poked once and each chain logs one error. A
// refused call must still return true, or the expectation inside Fire would fail.
TEST_F(SceneLoaderTest, ListenerThatCallsItsOwnMethodRunsItOnce) {
  // A fires its listeners, one of which fires A again; B and A fire each other.
  texts["Loops"] = SceneText(R"(
    {"name": "A", "components": [{"type": "Gadget", "onClick": [{"target": "A", "component": "Gadget", "method": "Fire"}]}]},
    {"name": "B", "components": [{"type": "Gadget", "onClick": [{"target": "C", "component": "Gadget", "method": "Fire"}]}]},
    {"name": "C", "components": [{"type": "Gadget", "onClick": [{"target": "B", "component": "Gadget", "method": "Fire"}]}]})");
  ASSERT_TRUE(engine.LoadSceneNow("Loops")) << engine.lastLoadError();
  for (const char* name : {"A", "B"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    // Fire has no guard of its own, so the outer call must go through CallMethod for the repeat to
    // be noticed.
    ASSERT_TRUE(CallMethod(*GadgetAt(name), "Fire"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Gadget.Fire called again while it runs")) << log.lines()[0].text;
  }
  EXPECT_EQ(GadgetAt("A")->pokes, 1);
  EXPECT_EQ(GadgetAt("B")->pokes, 1);
  EXPECT_EQ(GadgetAt("C")->pokes, 1);
  // The guard ends with the call: a second click runs again.
  LogCapture log;
  ASSERT_TRUE(CallMethod(*GadgetAt("A"), "Fire"));
  // One more than before: the second outer call counts, and its inner call is refused again.
  EXPECT_EQ(GadgetAt("A")->pokes, 2);
}

TEST_F(SceneLoaderTest, LoaderRefusesToBuildOutsideASceneLoad) {
  // This scene is made by hand and not by an engine load. The text is valid and asks for no
  // objects, so the refusal can only come from where the loader was called.
  engine::Scene loose("Loose");
  engine::Status built = SceneLoader::LoadSceneText(R"({"objects": []})", "loose.json", loose);
  EXPECT_FALSE(built);
  EXPECT_NE(built.error().find("loose.json"), std::string::npos);
  EXPECT_TRUE(loose.roots().empty());
}

}  // namespace
