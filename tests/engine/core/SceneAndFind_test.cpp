// Finding objects and loading scenes: active-only lookups, paths, persistence and the
// one-frame delay of a scene load.
#include "support/EngineFixture.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectPath.h"
#include "engine/scene/ScenePath.h"

using engine::GameObject;
using engine::Transform;
using testsupport::Recorder;

namespace {

class SceneTest : public testsupport::EngineTest {
 protected:
  SceneTest() {
    Recorder::journal = &journal;
    engine.RegisterScene("Room", [](engine::Scene&) {
      GameObject* canvas = GameObject::Create("Canvas");
      GameObject* answer = GameObject::Create("Answer", &canvas->transform());
      GameObject::Create("Guide_Phone (1)", &answer->transform());
      GameObject* hidden = GameObject::Create("Hidden", &canvas->transform());
      hidden->tag = "IAA";
      hidden->SetActive(false);
      GameObject* teacher = GameObject::Create("Teacher");
      teacher->tag = "Teacher";
      teacher->AddComponent<Recorder>();
      GameObject::Create("Teacher");  // a second of the same name, later in scene order
    });
    engine.RegisterScene("Hall", [](engine::Scene&) { GameObject::Create("Door")->AddComponent<Recorder>(); });
  }
  ~SceneTest() override { Recorder::journal = nullptr; }
  std::vector<std::string> journal;
};

TEST_F(SceneTest, FindSeesActiveObjectsByNameAndPath) {
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  struct Case {
    const char* query;
    const char* expectedPath;  // null: not found
  };
  for (const Case c :
       {Case{"Canvas", "Canvas"}, Case{"Guide_Phone (1)", "Canvas/Answer/Guide_Phone (1)"},
        Case{"Canvas/Answer/Guide_Phone (1)", "Canvas/Answer/Guide_Phone (1)"}, Case{"Answer/Guide_Phone (1)", nullptr},
        Case{"Hidden", nullptr}, Case{"Canvas/Hidden", nullptr}, Case{"Nobody", nullptr}}) {
    SCOPED_TRACE(c.query);
    GameObject* o = GameObject::Find(c.query);
    if (!c.expectedPath) {
      EXPECT_EQ(o, nullptr);
    } else {
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->path(), c.expectedPath);
    }
  }
  // The first of two same-named objects in scene order, the one with the recorder.
  EXPECT_NE(GameObject::Find("Teacher")->GetComponent<Recorder>(), nullptr);
}

// Parents before children, children in their order; what the reach does not see is left out
// with its subtree, and a visitor that says stop ends the walk.
TEST_F(SceneTest, SubtreeWalksGoDepthFirstInChildOrder) {
  ASSERT_TRUE(testsupport::IsOk(engine.LoadSceneNow("Room")));
  GameObject* canvas = GameObject::Find("Canvas");
  GameObject* hidden = &canvas->transform().Find("Hidden")->gameObject();
  GameObject::Create("Below", &hidden->transform());
  GameObject::Create("Last", &canvas->transform());
  GameObject::Destroy(GameObject::Find("Canvas/Last"));
  struct Case {
    engine::Reach reach;
    const char* stopAt;  // null: walk it all
    std::vector<std::string> visited;
    bool completed;
  };
  for (const Case& c : {
           Case{engine::Reach::All, nullptr, {"Canvas", "Answer", "Guide_Phone (1)", "Hidden", "Below", "Last"}, true},
           Case{engine::Reach::NotDestroyed, nullptr, {"Canvas", "Answer", "Guide_Phone (1)", "Hidden", "Below"}, true},
           Case{engine::Reach::Active, nullptr, {"Canvas", "Answer", "Guide_Phone (1)"}, true},
           Case{engine::Reach::All, "Guide_Phone (1)", {"Canvas", "Answer", "Guide_Phone (1)"}, false},
       }) {
    SCOPED_TRACE(testing::Message() << "reach " << static_cast<int>(c.reach) << ", stop at " << (c.stopAt ? c.stopAt : "-"));
    std::vector<std::string> visited;
    bool completed = canvas->ForEachInSubtree(
        [&](GameObject& o) {
          visited.push_back(o.name);
          return !c.stopAt || o.name != c.stopAt;
        },
        c.reach);
    EXPECT_EQ(visited, c.visited);
    EXPECT_EQ(completed, c.completed);
  }
  // Out of reach itself, the object is not visited at all.
  int visits = 0;
  hidden->ForEachInSubtree([&](GameObject&) { ++visits; }, engine::Reach::Active);
  EXPECT_EQ(visits, 0);
}

// One scene of look-alikes, each object tagged with a label of its own: the same paths through
// GameObject::Find (active objects only), the console (inactive ones too) and a scene file's
// references (the scene's own roots, a bare name being a root).
TEST_F(SceneTest, NamesAndPathsResolveAlikeForFindTheConsoleAndSceneFiles) {
  engine.RegisterScene("Paths", [](engine::Scene&) {
    auto make = [](const char* name, const char* label, GameObject* parent = nullptr, bool active = true) {
      GameObject* o = GameObject::Create(name, parent ? &parent->transform() : nullptr);
      o->tag = label;
      o->SetActive(active);
      return o;
    };
    GameObject* canvas = make("Canvas", "canvas");
    make("Guide_Phone (1)", "guide", make("Answer", "answer", canvas));
    make("Button", "hiddenButton", make("Hidden", "hidden", canvas, false));
    make("Leaf", "leaf1", make("Dup", "dup1", canvas, false));
    make("Leaf", "leaf2", make("Dup", "dup2", canvas));
    make("Gone", "gone", canvas);
    make("Desk", "desk1", make("Row", "row1"));
    make("Drawer", "drawer2", make("Desk", "desk2", make("Row", "row2")));
    make("Child", "offChild", make("Off", "off", nullptr, false));
  });
  ASSERT_TRUE(engine.LoadSceneNow("Paths"));
  GameObject* keeper = GameObject::Create("Keeper");
  keeper->tag = "keeper";
  GameObject::Create("Speaker", &keeper->transform())->tag = "speaker";
  GameObject* lateCanvas = GameObject::Create("Canvas");
  lateCanvas->tag = "canvas2";
  GameObject::Create("Only", &lateCanvas->transform())->tag = "only2";
  GameObject::DontDestroyOnLoad(keeper);
  GameObject::DontDestroyOnLoad(lateCanvas);
  GameObject::Destroy(GameObject::Find("Canvas/Gone"));  // still there until the frame ends

  auto label = [](GameObject* o) { return o ? o->tag : std::string("-"); };
  struct Case {
    const char* path;
    const char* find;     // GameObject::Find
    const char* console;  // ScenePath::Find
    const char* file;     // a reference in the scene's file
  };
  for (const Case& c : {
           Case{"Canvas", "canvas", "canvas", "canvas"},
           Case{"Guide_Phone (1)", "guide", "guide", "-"},
           Case{"Canvas/Answer/Guide_Phone (1)", "guide", "guide", "guide"},
           Case{"Answer/Guide_Phone (1)", "-", "-", "-"},
           Case{"", "-", "-", "-"},
           Case{"/Canvas/Answer", "-", "-", "-"},
           Case{"Canvas/", "-", "-", "-"},
           Case{"Canvas/Answer/", "-", "-", "-"},
           Case{"Canvas//Answer", "-", "-", "-"},
           Case{"Hidden", "-", "hidden", "-"},
           Case{"Canvas/Hidden/Button", "-", "hiddenButton", "hiddenButton"},
           Case{"Off/Child", "-", "offChild", "offChild"},
           // Of two same-named objects the first in scene order that the lookup sees.
           Case{"Dup", "dup2", "dup1", "-"},
           Case{"Leaf", "leaf2", "leaf1", "-"},
           Case{"Canvas/Dup/Leaf", "leaf2", "leaf1", "leaf1"},
           Case{"Row/Desk", "desk1", "desk1", "desk1"},
           // A dead end below the first Row moves on to the second.
           Case{"Row/Desk/Drawer", "drawer2", "drawer2", "drawer2"},
           Case{"Canvas/Gone", "-", "-", "-"},
           Case{"Gone", "-", "-", "-"},
           // The persistent objects come after the loaded scene.
           Case{"Keeper/Speaker", "speaker", "speaker", "-"},
           Case{"Speaker", "speaker", "speaker", "-"},
           Case{"Canvas/Answer", "answer", "answer", "answer"},
           Case{"Canvas/Only", "only2", "only2", "-"},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(label(GameObject::Find(c.path)), c.find);
    EXPECT_EQ(label(engine::ScenePath::Find(c.path)), c.console);
    EXPECT_EQ(label(engine::ObjectPath::FromRoots(engine.activeScene()->roots(), c.path, engine::Reach::NotDestroyed)), c.file);
  }

  // A prefab file's paths start at the name its file gives the root, whatever the instance is called.
  GameObject* instance = engine.activeScene()->roots()[2];  // the second Row
  struct PrefabCase {
    const char* path;
    const char* found;
  };
  for (const PrefabCase& c : {PrefabCase{"Desk Row", "row2"}, PrefabCase{"Desk Row/Desk/Drawer", "drawer2"},
                              PrefabCase{"Row/Desk", "-"}, PrefabCase{"Desk Row/", "-"}, PrefabCase{"Desk Row/Drawer", "-"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(label(engine::ObjectPath::FromRoot(*instance, "Desk Row", c.path, engine::Reach::NotDestroyed)), c.found);
  }
}

TEST_F(SceneTest, TagAndTypeSearchesSkipInactiveObjects) {
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  EXPECT_EQ(GameObject::FindWithTag("IAA"), nullptr);
  GameObject* canvas = GameObject::Find("Canvas");
  Transform* hidden = canvas->transform().Find("Hidden");  // Transform::Find sees inactive children
  ASSERT_NE(hidden, nullptr);
  hidden->gameObject().SetActive(true);
  EXPECT_EQ(GameObject::FindWithTag("IAA"), &hidden->gameObject());
  GameObject::Find("Teacher")->SetActive(false);
  EXPECT_EQ(GameObject::FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(canvas->transform().GetChild(1), hidden);
  EXPECT_EQ(canvas->transform().GetChild(2), nullptr);
  EXPECT_EQ(canvas->transform().childCount(), 2);
}

TEST_F(SceneTest, LoadRequestTakesEffectOnTheNextFrameAndTheLastRequestWins) {
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  engine.RequestSceneLoad("Nowhere");
  engine.RequestSceneLoad("Hall");
  EXPECT_NE(GameObject::Find("Canvas"), nullptr);
  EXPECT_EQ(engine.activeScene()->name(), "Room");
  journal.clear();
  engine.Frame();
  EXPECT_EQ(engine.activeScene()->name(), "Hall");
  EXPECT_EQ(GameObject::Find("Canvas"), nullptr);
  EXPECT_NE(GameObject::Find("Door"), nullptr);
  // The old scene's components were told before the new ones woke.
  EXPECT_EQ(journal, (std::vector<std::string>{"Teacher.OnDisable", "Teacher.OnDestroy", "Door.Awake", "Door.OnEnable",
                                               "Door.Start", "Door.Update"}));
}

TEST_F(SceneTest, PersistentObjectsSurviveLoadsAndAreFound) {
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  GameObject* keeper = GameObject::Create("SoundManager");
  GameObject::DontDestroyOnLoad(keeper);
  engine.RequestSceneLoad("Hall");
  engine.Frame();
  EXPECT_EQ(GameObject::Find("SoundManager"), keeper);
  engine.RequestSceneLoad("Room");
  engine.Frame();
  EXPECT_EQ(GameObject::Find("SoundManager"), keeper);
}

TEST_F(SceneTest, FailedLoadKeepsTheRunningSceneAndSaysWhy) {
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  engine::LogCapture log;
  engine.SetSceneSource([](const std::string& name, engine::Scene&) {
    GameObject::Create("HalfBuilt");
    return engine::Status::Fail(name + ".json: broken");
  });
  engine.RequestSceneLoad("Broken");
  engine.Frame();
  EXPECT_EQ(engine.activeScene()->name(), "Room");
  EXPECT_EQ(GameObject::Find("HalfBuilt"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Broken.json: broken"));
}

TEST_F(SceneTest, ReloadBuildsTheActiveSceneAfresh) {
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  GameObject* before = GameObject::Find("Canvas");
  before->name = "Renamed";
  engine::SceneManager::ReloadActiveScene();
  engine.Frame();
  EXPECT_NE(GameObject::Find("Canvas"), nullptr);
  EXPECT_EQ(GameObject::Find("Renamed"), nullptr);
}

TEST_F(SceneTest, SetParentKeepsWorldPlacementAndMovesBetweenScenes) {
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  GameObject* a = GameObject::Create("A");
  a->transform().localPosition = {1, 2, 3};
  a->transform().localScale = {2, 2, 2};
  GameObject* b = GameObject::Create("B");
  b->transform().localPosition = {5, 0, 0};
  b->transform().SetParent(&a->transform());
  EXPECT_NEAR(b->transform().position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(b->transform().localPosition.x, 2.0f, 1e-5f);
  EXPECT_EQ(GameObject::Find("A/B"), b);
  // A cycle is refused.
  a->transform().SetParent(&b->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
}

}  // namespace
