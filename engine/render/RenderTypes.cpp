// Registers the render module's component types and the class-wide RenderSettings.
#include "engine/render/RenderTypes.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Volume.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

// Puts the four render components into the type registry, each with Behaviour as its base, then
// hands the builder the addresses of the RenderSettings statics, the same variables BuildFrame and
// drawnMotion read when a frame is planned.
void RegisterRenderTypes() {
  auto& registry = TypeRegistry::Get();
  registry.Register<Camera, Behaviour>("Camera");
  registry.Register<MeshRenderer, Behaviour>("MeshRenderer");
  registry.Register<Light, Behaviour>("Light");
  registry.Register<Volume, Behaviour>("Volume");
  // The name is looked up first, so a repeated call does not add the RenderSettings fields a
  // second time.
  if (!registry.Find("RenderSettings")) {
    StaticsBuilder(registry.RegisterStatics("RenderSettings"))
        .Static("ambientLight", &RenderSettings::ambientLight)
        .Static("fog", &RenderSettings::fog)
        .Static("fogColor", &RenderSettings::fogColor)
        .Static("fogStartDistance", &RenderSettings::fogStartDistance)
        .Static("fogEndDistance", &RenderSettings::fogEndDistance)
        .Static("motionScale", &RenderSettings::motionScale);
  }
}

}  // namespace engine
