// Synth: renders a SynthRecipe into stereo samples at 44.1 kHz. Rendering is deterministic: the
// same recipe gives the same samples, and it never draws from the game's shared generator.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthRecipe.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace engine {

class Synth {
 public:
  // The version of what a recipe sounds like, part of the key of every clip in the disk cache
  // (ClipCache). Bump it with any change to Synth or to how SynthRecipe reads a recipe that
  // changes the samples some recipe makes; the clips cached by the old version are then left
  // unused and cleared away.
  static constexpr uint32_t kVersion = 1;

  // Interleaved left/right floats, recipe.Frames() frames, softly limited to -1..1.
  [[nodiscard]] static std::vector<float> Render(const SynthRecipe& recipe);
  // The same, or nothing once `stop` is asked to stop (checked between notes, so a long sound
  // gives up within a fraction of a millisecond).
  [[nodiscard]] static std::optional<std::vector<float>> Render(const SynthRecipe& recipe, const std::stop_token& stop);
  // A finished clip, rendered now.
  [[nodiscard]] static std::shared_ptr<AudioClip> Build(std::string name, const SynthRecipe& recipe);
};

}  // namespace engine
