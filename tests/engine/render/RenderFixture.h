// Test support for the render module: an engine with the render types registered and helpers
// that build small scenes in code.
#pragma once

#include "support/EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Volume.h"

#include <functional>

namespace rendertest {

class RenderTest : public testsupport::EngineTest {
 protected:
  RenderTest() {
    engine::RegisterRenderTypes();
    engine::RenderSettings::Reset();
  }
  // Builds a scene in code and starts it, so the components are enabled and registered.
  void Load(const std::function<void()>& build) {
    engine.RegisterScene("Fixture", [build](engine::Scene&) { build(); });
    ASSERT_TRUE(engine.LoadSceneNow("Fixture")) << engine.lastLoadError();
  }
  engine::RenderWorld& world() { return engine.GetSystem<engine::RenderWorld>(); }

  static engine::GameObject* Make(const char* name, engine::Vector3 position = {}, engine::Transform* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    o->transform().localPosition = position;
    return o;
  }
  static engine::MeshRenderer& Renderer(const char* name, const char* mesh, engine::Vector3 position, bool isStatic,
                                        engine::Color color = {}) {
    auto& r = Make(name, position)->AddComponent<engine::MeshRenderer>();
    r.mesh = mesh;
    r.isStatic = isStatic;
    r.color = color;
    return r;
  }
};

}  // namespace rendertest
