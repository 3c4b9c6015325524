// Finding objects and loading scenes: active-only lookups, paths, persistence and the
// one-frame delay of a scene load.
#include "support/EngineFixture.h"

#include "engine/core/Log.h"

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
  for (const Case c : {Case{"Canvas", "Canvas"}, Case{"Guide_Phone (1)", "Canvas/Answer/Guide_Phone (1)"},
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
