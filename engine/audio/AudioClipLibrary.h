// AudioClipLibrary: finds clips by name. A name resolves to a clip added in code or to the synth
// recipe assets/sounds/<name>.json, built once; failures are remembered so each warns only once.
#pragma once

#include "engine/audio/AudioClip.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClipLibrary {
 public:
  [[nodiscard]] static AudioClipLibrary& Get();

  // The folder holding sounds/: the one set here, else $CRIBSHEET_ASSETS, else the build's
  // default. Changing it forgets the clips built from recipes (clips added in code stay).
  static void SetAssetsRoot(std::string root);  // empty: back to the environment/default
  static std::string AssetsRoot();
  static std::string RecipePath(const std::string& name);

  // The cached clip of `name`, building it from its recipe on first use. Null when it cannot be
  // made (one warning per name until the cache is cleared). Safe to call from any thread.
  std::shared_ptr<const AudioClip> Load(const std::string& name);
  // Makes a clip made in code answer to its name (replaces a cached one of that name).
  void Add(std::shared_ptr<const AudioClip> clip);
  // Builds every recipe of the sounds folder that is not cached yet; returns the names built.
  std::vector<std::string> LoadAll();
  // Forgets every clip, those added in code included.
  void Clear();

 private:
  struct Entry {
    std::shared_ptr<const AudioClip> clip;  // null: the recipe failed (and has warned)
    bool fromRecipe = true;
  };
  void ForgetRecipes();

  std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> clips_;
};

}  // namespace engine
