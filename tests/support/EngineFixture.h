// Test support: a fresh Engine on a fixed 1/60 s step with a fixed seed, and a component that
// records the entry points it receives.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Status.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/CoreTypes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A Status or a Result as an assertion, so that a failure shows its reason:
// EXPECT_TRUE(testsupport::IsOk(engine::SetField(...))).
inline ::testing::AssertionResult IsOk(const engine::Status& status) {
  if (status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed: " << status.error();
}
template <typename T>
::testing::AssertionResult IsOk(const engine::Result<T>& result) {
  return IsOk(result.status());
}

// A registered field of a component, run-time ones included; null (and a failure) when the
// component has no such field.
inline engine::Json FieldOf(engine::Component& component, std::string_view field) {
  engine::Result<engine::Json> value = engine::GetField(component, field);
  if (!value) {
    ADD_FAILURE() << value.error();
    return nullptr;
  }
  return std::move(value).value();
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    engine::RegisterCoreTypes();
    engine.SetFixedStep(1.0 / 60.0);
    engine::Random::InitState(12345);
  }
  engine::Engine engine;
};

// Appends "<object>.<Event>" lines to a shared journal.
class Recorder : public engine::Behaviour {
 public:
  // Shared so that entry points fired inside AddComponent are recorded too.
  static inline std::vector<std::string>* journal = nullptr;
  int updates = 0;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    ++updates;
    Note("Update");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  void Note(const std::string& what) {
    if (journal) journal->push_back(gameObject().name + "." + what);
  }
};

}  // namespace testsupport
