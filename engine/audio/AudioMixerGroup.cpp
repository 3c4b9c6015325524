// AudioMixerGroup: volume along the chain of groups.
#include "engine/audio/AudioMixerGroup.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioMixerGroup::SetVolume(float volume) { volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

float AudioMixerGroup::EffectiveVolume() const {
  float v = volume_;
  for (const AudioMixerGroup* g = parent_; g; g = g->parent_) v *= g->volume_;
  return v;
}

}  // namespace engine
