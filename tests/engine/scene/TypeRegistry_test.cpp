// The type registry: every kind of field reads and writes through JSON, wrong kinds are
// refused with what was expected, and fields, methods and class-wide values are found by name.
#include "engine/scene/TypeBuilder.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A record, not a component: it has no object of its own and is written in JSON as a nested object
// inside the slots array.
struct Slot {
  std::string letter;
  int score = 0;
  static void Reflect(RecordBuilder<Slot>& r) { r.Field("letter", &Slot::letter).Field("score", &Slot::score); }
};

// Carries at least one field of each kind the tests convert, next to class-wide values registered
// in different ways. The initial values matter, since the reset test compares against them.
class Probe : public Behaviour {
 public:
  bool flag = false;
  int count = 0;
  float speed = 5;
  std::string label;
  char16_t glyph = u'A';
  Vector2 v2{0};
  Vector3 v3{0};
  Vector4 v4{0};
  Quaternion turn{1, 0, 0, 0};
  Color tint{};
  Ref<GameObject> target;
  Ref<Probe> peer;
  std::vector<Ref<GameObject>> pictures;
  std::vector<Slot> slots;
  float secret = 0;
  int calls = 0;
  // Class-wide values outlive each test's engine and objects, so a test that changes one has to
  // put it back.
  static inline bool isFacingDown = false;
  // Class-wide values of each way to register one, for the reset.
  static inline int level = 1;
  static inline std::string stage = "start";
  static inline float volume = 0.5f;
  static inline Ref<Probe> current;

  void Poke() { ++calls; }
  // The last argument for "current" keeps it out of the reset. "volume" goes through a getter and
  // a setter, while "loudness" has a null setter, which makes it read-only and leaves it without a
  // reset.
  static void Reflect(TypeBuilder<Probe>& t) {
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
        .Field("pictures", &Probe::pictures)
        .Field("slots", &Probe::slots)
        .Private("secret", &Probe::secret)
        .Method("Poke", &Probe::Poke)
        .Static("isFacingDown", &Probe::isFacingDown)
        .Static("level", &Probe::level)
        .Static("stage", &Probe::stage)
        .Static("current", &Probe::current, false)
        .StaticProperty<float>(
            "volume", [] { return volume; }, [](float v) { volume = v; })
        .StaticProperty<float>(
            "loudness", [] { return volume * 2; }, nullptr);
  }
};

class DerivedProbe : public Probe {
 public:
  int extra = 0;
  // Only the new field is named here. The rest is reached through Probe, which is given as the
  // base when the type is registered.
  static void Reflect(TypeBuilder<DerivedProbe>& t) { t.Field("extra", &DerivedProbe::extra); }
};

class RegistryTest : public testsupport::EngineTest {
 protected:
  RegistryTest() {
    TypeRegistry::Get().Register<Probe, Behaviour>("Probe");
    TypeRegistry::Get().Register<DerivedProbe, Probe>("DerivedProbe");
    // The scene's builder adds nothing, so Holder and Other, each with one Probe, are the objects
    // every test starts from.
    engine.RegisterScene("S", [](Scene&) {});
    EXPECT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
    holder = GameObject::Create("Holder");
    probe = &holder->AddComponent<Probe>();
    other = GameObject::Create("Other");
    otherProbe = &other->AddComponent<Probe>();
    // Turns the path in a JSON reference into an object. A null result is what SetField reports as
    // "no object at path".
    ctx.resolveObject = [](std::string_view p) { return GameObject::Find(p); };
  }
  GameObject* holder = nullptr;
  GameObject* other = nullptr;
  Probe* probe = nullptr;
  Probe* otherProbe = nullptr;
  ValueContext ctx;
};

TEST_F(RegistryTest, EveryKindRoundTripsThroughJson) {
  struct Case {
    const char* field;
    Json value;
    Json readBack;  // null: same as value
  };
  // Some values come back in another form: -70 degrees reads as -70 + 360 = 290, a colour of three
  // numbers gains an alpha of 1, and the final hex pair 80 is 128, giving 128/255. 3.0 is accepted
  // for an int because it has no fraction.
  const Case cases[] = {
      {"flag", true, nullptr},
      {"count", -42, nullptr},
      {"count", 3.0, 3},
      {"speed", 2.5, nullptr},
      {"label", "已回答：", nullptr},
      {"glyph", "答", nullptr},
      {"glyph", "W", nullptr},
      {"v2", Json::array({1, 2}), nullptr},
      {"v3", Json::array({1, 2, 3}), nullptr},
      {"v4", Json::array({1, 2, 3, 4}), nullptr},
      {"turn", Json::array({0, 290, 0}), nullptr},
      {"turn", Json::array({0, -70, 0}), Json::array({0, 290, 0})},
      {"tint", Json::array({1, 0, 0}), Json::array({1, 0, 0, 1})},
      {"tint", "#FF000080", Json::array({1, 0, 0, 128.0 / 255.0})},
      {"target", "Other", nullptr},
      {"target", nullptr, nullptr},
      {"peer", "Other", nullptr},
      {"pictures", Json::array({"Other", "Holder"}), nullptr},
      {"slots", Json::array({{{"letter", "B"}, {"score", 1}}}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
    ASSERT_TRUE(testsupport::IsOk(SetField(*probe, c.field, c.value, ctx)));
    Json back = testsupport::FieldOf(*probe, c.field);
    // A null readBack normally stands for the value itself. When the value is null too, readBack
    // is used, which is the same null, so clearing a reference is still compared correctly.
    Json want = c.readBack.is_null() && !c.value.is_null() ? c.value : c.readBack;
    // Only arrays that start with a number are compared with a tolerance. The "turn" field needs
    // it, since its angles pass through a quaternion and pick up rounding. Arrays of paths or
    // records must match exactly.
    if (back.is_array() && want.is_array() && back.size() && back[0].is_number()) {
      ASSERT_EQ(back.size(), want.size());
      for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i].get<double>(), want[i].get<double>(), 1e-3);
    } else if (back.is_number()) {
      EXPECT_NEAR(back.get<double>(), want.get<double>(), 1e-6);
    } else {
      EXPECT_EQ(back, want);
    }
  }
  EXPECT_EQ(probe->peer, otherProbe);
}

TEST_F(RegistryTest, WrongKindsAreRefusedAndLeaveTheFieldAlone) {
  // Values that differ from the defaults, so a refused write that still cleared or half filled a
  // field would show at the end.
  probe->count = 7;
  probe->v3 = {1, 1, 1};
  struct Case {
    const char* field;
    Json value;
    const char* expected;  // a fragment of the message
  };
  // 2.5 is refused for its fraction and 1e12, though whole, for exceeding the 32-bit range. In the
  // second "pictures" case element 0 resolves and element 1 does not, and the array must still
  // stay empty.
  const Case cases[] = {
      {"flag", 1, "true or false"},
      {"count", "seven", "integer"},
      {"count", 2.5, "integer"},
      {"count", 1e12, "integer"},
      {"speed", "fast", "number"},
      {"label", 3, "string"},
      {"glyph", "AB", "character"},
      {"v3", Json::array({1, 2}), "[x, y, z]"},
      {"v3", Json::array({1, "b", 3}), "[x, y, z]"},
      {"tint", "#GG0000", "colour"},
      {"target", "Nowhere", "no object at path 'Nowhere'"},
      {"target", 5, "object path"},
      {"peer", "Holder/Nothing", "no object"},
      {"pictures", "Other", "array"},
      {"pictures", Json::array({"Other", "Ghost"}), "element 1"},
      {"slots", Json::array({{{"letter", "B"}, {"grade", 1}}}), "unknown member 'grade'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
    std::string err = SetField(*probe, c.field, c.value, ctx).error();
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
  EXPECT_EQ(probe->count, 7);
  EXPECT_EQ(probe->v3, Vector3(1, 1, 1));
  EXPECT_TRUE(probe->pictures.empty());
}

TEST_F(RegistryTest, ComponentReferenceNeedsTheComponentOnTheObject) {
  // The object exists, so the path itself resolves; the error has to be about the missing Probe
  // and not about the path.
  GameObject::Create("Bare");
  std::string err = SetField(*probe, "peer", "Bare", ctx).error();
  EXPECT_NE(err.find("no component"), std::string::npos);
}

TEST_F(RegistryTest, DerivedTypesSeeBaseFieldsMethodsAndStatics) {
  auto& d = GameObject::Create("D")->AddComponent<DerivedProbe>();
  const TypeInfo* info = d.typeInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "DerivedProbe");
  EXPECT_TRUE(info->IsA("Probe"));
  EXPECT_TRUE(info->IsA("Behaviour"));
  // A whole JSON number is accepted for a float field.
  EXPECT_TRUE(testsupport::IsOk(SetField(d, "speed", 9, ctx)));
  EXPECT_EQ(d.speed, 9.0f);
  EXPECT_TRUE(testsupport::IsOk(SetField(d, "extra", 4, ctx)));
  EXPECT_TRUE(CallMethod(d, "Poke"));
  EXPECT_EQ(d.calls, 1);
  EXPECT_FALSE(CallMethod(d, "Nope"));
  // Neither probe type registers "enabled", so finding it means the search goes on past Probe to
  // Behaviour.
  EXPECT_TRUE(testsupport::IsOk(SetField(d, "enabled", false, ctx)));
  EXPECT_FALSE(d.enabled());
  EXPECT_EQ(holder->GetComponentByTypeName("Behaviour"), probe);
}

TEST_F(RegistryTest, PrivateFieldsAreMarkedAndStaticsReadAndWrite) {
  const TypeInfo* info = TypeRegistry::Get().Find("Probe");
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(info->FindField("secret")->authored);
  EXPECT_TRUE(info->FindField("speed")->authored);
  const FieldInfo* s = info->FindStatic("isFacingDown");
  ASSERT_NE(s, nullptr);
  // A class-wide value belongs to no object, so its accessors are called with a null instance.
  EXPECT_TRUE(testsupport::IsOk(s->set(nullptr, true, ctx)));
  EXPECT_TRUE(Probe::isFacingDown);
  EXPECT_EQ(s->get(nullptr), Json(true));
  Probe::isFacingDown = false;
  EXPECT_EQ(info->FindField("pictures")->kind, FieldKind::Array);
  EXPECT_EQ(info->FindField("pictures")->element->kind, FieldKind::Object);
  EXPECT_EQ(info->FindField("peer")->refType, "Probe");
  EXPECT_EQ(info->FindField("slots")->element->record->fields.size(), 2u);
}

TEST_F(RegistryTest, TransformPropertiesWorkInWorldSpace) {
  holder->transform().localPosition = {1, 0, 0};
  other->transform().SetParent(&holder->transform(), false);
  EXPECT_TRUE(testsupport::IsOk(SetField(other->transform(), "position", Json::array({0, 0, 4}), ctx)));
  // The holder stands at x = 1 without rotation, so a world x of 0 is a local x of 0 - 1 = -1.
  EXPECT_NEAR(other->transform().localPosition.x, -1.0f, 1e-5f);
  Json e = testsupport::FieldOf(other->transform(), "eulerAngles");
  EXPECT_EQ(e.size(), 3u);
  EXPECT_FALSE(SetField(other->transform(), "childCount", 3, ctx));
}

TEST_F(RegistryTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
  GameObject* child = GameObject::Create("Child", &holder->transform());
  probe->target = child;
  probe->speed = 12;
  probe->peer = otherProbe;  // outside the copied subtree: kept
  GameObject* copy = GameObject::Instantiate(*holder);
  auto* copied = copy->GetComponent<Probe>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->speed, 12.0f);
  // The original pointed to its own child, so the copy must point to the copied child. Keeping the
  // old pointer would tie the two objects together.
  EXPECT_EQ(copied->target, &copy->transform().GetChild(0)->gameObject());
  EXPECT_EQ(copied->peer, otherProbe);
  EXPECT_TRUE(copied->awoken());
}

}  // namespace

// Each class-wide value goes back to the value it had when its type was registered; a reference
// follows its object instead, and a read-only one has nothing to put back.
TEST_F(RegistryTest, ResetStaticsPutsBackTheValuesOfRegistration) {
  // Every value is moved away from its initial one first; otherwise the checks below would pass
  // even if the reset did nothing.
  Probe::isFacingDown = true;
  Probe::level = 4;
  Probe::stage = "end";
  Probe::volume = 0.1f;
  Probe::current = probe;
  TypeRegistry::Get().ResetStatics();
  EXPECT_FALSE(Probe::isFacingDown);
  EXPECT_EQ(Probe::level, 1);
  EXPECT_EQ(Probe::stage, "start");
  EXPECT_EQ(Probe::volume, 0.5f);
  EXPECT_EQ(Probe::current.get(), probe);
  EXPECT_FALSE(TypeRegistry::Get().Find("Probe")->FindStatic("loudness")->reset);
  // The reset leaves this reference alone, so it is cleared by hand to keep it from outliving the
  // test's objects.
  Probe::current = nullptr;
}
