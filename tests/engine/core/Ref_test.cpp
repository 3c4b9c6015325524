// Checked references: a Ref to an object or a component reads as none once the object is
// freed (the end of the frame of its Destroy, or its scene's unload), not before; persistent
// objects keep theirs across loads; copies share the target's fate and compare as pointers; a
// component's Require names the object and the field of a reference it was not given.
#include "support/EngineFixture.h"

#include "engine/core/Ref.h"
#include "engine/scene/TypeBuilder.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using testsupport::Recorder;

namespace {

class RefTest : public testsupport::EngineTest {
 protected:
  RefTest() {
    engine.RegisterScene("Room", [](Scene&) {
      GameObject* desk = GameObject::Create("Desk");
      GameObject::Create("Drawer", &desk->transform())->AddComponent<Recorder>();
      desk->AddComponent<Recorder>();
      GameObject::Create("Window");
    });
    engine.RegisterScene("Hall", [](Scene&) { GameObject::Create("Door"); });
  }
  static GameObject* At(const char* path) {
    Transform* t = nullptr;
    for (GameObject* root : {GameObject::Find("Desk"), GameObject::Find("Window"), GameObject::Find("Keeper")})
      if (root && !t) t = root->name == path ? &root->transform() : root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
};

TEST_F(RefTest, AReferenceReadsAsNoneOnceItsTargetIsFreed) {
  struct Case {
    const char* what;
    const char* target;  // the object referred to, and to whose Recorder
    std::function<void(Engine&)> end;
    bool aliveInTheFrame;  // before the frame ends
    bool aliveAfter;
  };
  const Case cases[] = {
      {"destroyed", "Drawer", [](Engine&) { GameObject::Destroy(At("Drawer")); }, true, false},
      {"its parent destroyed", "Drawer", [](Engine&) { GameObject::Destroy(At("Desk")); }, true, false},
      {"a sibling tree destroyed", "Drawer", [](Engine&) { GameObject::Destroy(At("Window")); }, true, true},
      {"the scene unloaded", "Desk", [](Engine& e) { e.RequestSceneLoad("Hall"); }, true, false},
      {"the scene reloaded", "Desk", [](Engine& e) { e.RequestSceneLoad("Room"); }, true, false},
      {"persistent, the scene unloaded", "Keeper", [](Engine& e) { e.RequestSceneLoad("Hall"); }, true, true},
      {"deactivated", "Drawer", [](Engine&) { At("Drawer")->SetActive(false); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(engine.LoadSceneNow("Room"));
    if (!GameObject::Find("Keeper")) {
      GameObject* keeper = GameObject::Create("Keeper");
      keeper->AddComponent<Recorder>();
      GameObject::DontDestroyOnLoad(keeper);
    }
    GameObject* target = At(c.target);
    ASSERT_NE(target, nullptr);
    Ref<GameObject> object = target;
    Ref<Recorder> component = target->GetComponent<Recorder>();
    Ref<Component> asBase = component;
    Ref<Transform> transform = &target->transform();
    engine.Frame();
    c.end(engine);
    EXPECT_EQ(object.get() != nullptr, c.aliveInTheFrame);
    EXPECT_EQ(static_cast<bool>(component), c.aliveInTheFrame);
    engine.RunFrames(2);  // a requested load happens in the next frame, a Destroy at its end
    EXPECT_EQ(static_cast<bool>(object), c.aliveAfter);
    EXPECT_EQ(component.get() != nullptr, c.aliveAfter);
    EXPECT_EQ(asBase.get() != nullptr, c.aliveAfter);
    EXPECT_EQ(transform != nullptr, c.aliveAfter);
    EXPECT_EQ(object.expired(), !c.aliveAfter);
    if (c.aliveAfter) {
      EXPECT_EQ(object->name, c.target);
      EXPECT_EQ(&component->gameObject(), object.get());
    }
  }
}

TEST_F(RefTest, CopiesShareTheTargetsFateAndCompareAsPointers) {
  ASSERT_TRUE(engine.LoadSceneNow("Room"));
  GameObject* drawer = At("Drawer");
  GameObject* window = At("Window");
  Ref<GameObject> a = drawer;
  Ref<GameObject> copy = a;
  Ref<GameObject> other = window;
  Ref<GameObject> empty;
  Ref<GameObject> cleared = drawer;
  cleared = nullptr;

  EXPECT_TRUE(a == drawer);
  EXPECT_TRUE(a == copy);
  EXPECT_TRUE(a != other);
  EXPECT_TRUE(empty == nullptr);
  EXPECT_FALSE(empty);
  EXPECT_FALSE(empty.expired());
  EXPECT_FALSE(cleared);
  EXPECT_FALSE(cleared.expired());

  GameObject::Destroy(drawer);
  engine.Frame();
  // Every copy reads as none; a freed target compares like an empty reference.
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_TRUE(a == nullptr);
  EXPECT_TRUE(a == empty);
  EXPECT_TRUE(a.expired());
  EXPECT_EQ(other.get(), window);
  // A reference to a freed object may be set again.
  a = window;
  EXPECT_EQ(a.get(), window);
  EXPECT_FALSE(a.expired());
  a.reset();
  EXPECT_FALSE(a);
}

TEST_F(RefTest, AReferenceMadeWhileTheObjectGoesDiesWithIt) {
  // Taken in OnDestroy, just before the object is freed.
  struct Grabber : Behaviour {
    Ref<GameObject>* out = nullptr;
    void OnDestroy() override { *out = &gameObject(); }
  };
  ASSERT_TRUE(engine.LoadSceneNow("Room"));
  Ref<GameObject> taken;
  GameObject* window = At("Window");
  window->AddComponent<Grabber>().out = &taken;
  GameObject::Destroy(window);
  engine.Frame();
  EXPECT_TRUE(taken.expired());
  EXPECT_EQ(taken.get(), nullptr);
}

// A component whose scene must give it two references, checked as the game's components check
// theirs.
struct Needy : Behaviour {
  Ref<GameObject> target;
  Ref<Recorder> recorder;
  std::string consequence;
  bool Check() const {
    const bool hasTarget = Require(target, "target", consequence);
    const bool hasRecorder = Require(recorder, "recorder");
    return hasTarget && hasRecorder;
  }
};

TEST_F(RefTest, RequireLogsOneLineNamingTheObjectAndTheFieldOfEachUnsetReference) {
  TypeRegistry::Get().Register<Needy, Behaviour>("Needy");
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  auto& needy = At("Drawer")->AddComponent<Needy>();
  Recorder* recorder = At("Desk")->GetComponent<Recorder>();
  struct Case {
    const char* what;
    GameObject* target;
    Recorder* recorder;
    const char* consequence;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"both set", At("Window"), recorder, "", {}},
      {"the object unset", nullptr, recorder, "", {"Needy on 'Desk/Drawer': target is not assigned"}},
      {"both unset, one with what is lost",
       nullptr,
       nullptr,
       "the pad is not wired",
       {"Needy on 'Desk/Drawer': target is not assigned; the pad is not wired",
        "Needy on 'Desk/Drawer': recorder is not assigned"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    needy.target = c.target;
    needy.recorder = c.recorder;
    needy.consequence = c.consequence;
    LogCapture log;
    EXPECT_EQ(needy.Check(), c.lines.empty());
    std::vector<std::string> errors;
    for (const auto& line : log.lines())
      if (line.level == LogLevel::Error) errors.push_back(line.text);
    EXPECT_EQ(errors, c.lines);
    EXPECT_EQ(log.lines().size(), c.lines.size()) << "nothing but the errors";
  }

  // A reference whose object has been freed is as unset as one never given.
  needy.target = At("Window");
  needy.recorder = recorder;
  needy.consequence.clear();
  GameObject::Destroy(At("Window"));
  engine.Frame();
  LogCapture log;
  EXPECT_FALSE(needy.Check());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Needy on 'Desk/Drawer': target is not assigned"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
