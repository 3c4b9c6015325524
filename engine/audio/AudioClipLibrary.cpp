// AudioClipLibrary: the name-to-clip cache and the recipe loader behind AudioClip::Load.
#include "engine/audio/AudioClipLibrary.h"

#include "engine/core/Assets.h"

#include "engine/audio/Synth.h"
#include "engine/audio/SynthRecipe.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {}  // namespace

AudioClipLibrary& AudioClipLibrary::Get() {
  static AudioClipLibrary library;
  return library;
}

void AudioClipLibrary::SetAssetsRoot(std::string root) {
  if (Assets::Root() == root) return;
  Assets::SetRoot(std::move(root));
  // Clips already built came from the old folder.
  Get().ForgetRecipes();
}

std::string AudioClipLibrary::AssetsRoot() { return Assets::Root(); }

std::string AudioClipLibrary::RecipePath(const std::string& name) { return AssetsRoot() + "/sounds/" + name + ".json"; }

std::shared_ptr<const AudioClip> AudioClipLibrary::Load(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (auto it = clips_.find(name); it != clips_.end()) return it->second.clip;
  std::shared_ptr<const AudioClip> clip;
  const std::string path = RecipePath(name);
  const bool plainName = !name.empty() && name.find_first_of("/\\") == std::string::npos;
  Result<std::string> text = plainName ? ReadWholeFile(path) : Result<std::string>::Fail("not a clip name");
  if (!plainName) {
    Log::Warning("audio clip '{}': not a clip name (no recipe looked up)", name);
  } else if (!text) {
    Log::Warning("audio clip '{}': no recipe at {}", name, path);
  } else {
    Result<SynthRecipe> recipe = SynthRecipe::ParseText(*text, path);
    if (recipe)
      clip = Synth::Build(name, *recipe);
    else
      Log::Warning("audio clip '{}' not built: {}", name, recipe.error());
  }
  clips_[name] = Entry{clip, true};
  return clip;
}

void AudioClipLibrary::Add(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return;
  std::lock_guard lock(mutex_);
  std::string name = clip->name();
  clips_[name] = Entry{std::move(clip), false};
}

std::vector<std::string> AudioClipLibrary::LoadAll() {
  std::vector<std::string> names;
  std::error_code ec;
  const std::filesystem::path folder = AssetsRoot() + "/sounds";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::string name = entry.path().stem().string();
    {
      std::lock_guard lock(mutex_);
      if (clips_.count(name)) continue;
    }
    Load(name);
    names.push_back(std::move(name));
  }
  if (ec) Log::Warning("audio: cannot list {}: {}", folder.string(), ec.message());
  std::sort(names.begin(), names.end());
  return names;
}

void AudioClipLibrary::ForgetRecipes() {
  std::lock_guard lock(mutex_);
  std::erase_if(clips_, [](const auto& item) { return item.second.fromRecipe; });
}

void AudioClipLibrary::Clear() {
  std::lock_guard lock(mutex_);
  clips_.clear();
}

}  // namespace engine
