// The registration functions of the engine's modules, called by RegisterEngineTypes.
#pragma once

namespace engine {

void RegisterCoreTypes();
void RegisterPhysicsTypes();
void RegisterNavTypes();
void RegisterAnimTypes();
void RegisterAudioTypes();
void RegisterUiTypes();
void RegisterRenderTypes();

}  // namespace engine
