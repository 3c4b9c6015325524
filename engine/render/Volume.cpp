// Volume: registration with the render world.
#include "engine/render/Volume.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

// Adds the volume to the render world on enable and takes it out on disable, with registered_
// recording which state holds. The destructor covers a volume destroyed while still registered,
// and goes through TryInstance because the engine may already be gone.
Volume::~Volume() {
  if (registered_)
    if (Engine* e = Engine::TryInstance())
      if (auto* world = e->FindSystem<RenderWorld>()) world->Remove(*this);
}

void Volume::OnEnable() {
  Engine::Instance().GetSystem<RenderWorld>().Add(*this);
  registered_ = true;
}

void Volume::OnDisable() {
  // Looks the world up without requiring it, so disabling still works when there is none.
  if (auto* world = Engine::Instance().FindSystem<RenderWorld>()) world->Remove(*this);
  registered_ = false;
}

void Volume::Reflect(TypeBuilder<Volume>& t) {
  t.Field("hasVignette", &Volume::hasVignette)
      .Field("hasChromaticAberration", &Volume::hasChromaticAberration)
      .Field("vignetteIntensity", &Volume::vignetteIntensity)
      .Field("chromaticAberrationIntensity", &Volume::chromaticAberrationIntensity);
}

}  // namespace engine
