// Synth: renders a SynthRecipe into stereo samples at 44.1 kHz. Rendering is deterministic: the
// same recipe gives the same samples, and it never draws from the game's shared generator.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthRecipe.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Synth {
 public:
  // Interleaved left/right floats, recipe.length seconds long, softly limited to -1..1.
  static std::vector<float> Render(const SynthRecipe& recipe);
  static std::shared_ptr<AudioClip> Build(std::string name, const SynthRecipe& recipe);
};

}  // namespace engine
