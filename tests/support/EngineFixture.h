// Test support: a fresh Engine on a fixed 1/60 s step with a fixed seed, and a component that
// records the entry points it receives.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/CoreTypes.h"
#include "engine/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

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
