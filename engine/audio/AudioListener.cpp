// AudioListener: joins the AudioSystem's list of listeners while it is enabled.
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

AudioListener::~AudioListener() {
  // An object freed without OnDisable must not stay on the system's list.
  if (system_) system_->Unregister(*this);
}

void AudioListener::OnEnable() {
  system_ = &Engine::Instance().GetSystem<AudioSystem>();
  system_->Register(*this);
}

void AudioListener::OnDisable() {
  if (!system_) return;
  system_->Unregister(*this);
  system_ = nullptr;
}

}  // namespace engine
