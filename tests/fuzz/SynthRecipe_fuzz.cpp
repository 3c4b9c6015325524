// Fuzzes the sound recipes: reading one, and rendering those that are read. Recipes that are
// accepted stay within SynthRecipe::kMaxRenderCost; rendering only the cheaper ones keeps the
// runs fast while every accepted one is still checked against its cost.
#include "engine/audio/Synth.h"
#include "engine/audio/SynthRecipe.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::Result<engine::SynthRecipe> read = engine::SynthRecipe::ParseText(text, "Fuzz.json");
  if (!read) {
    if (read.error().rfind("Fuzz.json: ", 0) != 0) std::abort();  // every refusal names the file
    return 0;
  }
  const engine::SynthRecipe& recipe = *read;
  const int64_t cost = recipe.RenderCost();
  if (cost > engine::SynthRecipe::kMaxRenderCost) std::abort();
  if (cost > 2'000'000) return 0;
  std::vector<float> samples = engine::Synth::Render(recipe);
  for (float s : samples)
    if (!(std::fabs(s) <= 1.0f)) std::abort();  // limited to -1..1, and never NaN
  return 0;
}
