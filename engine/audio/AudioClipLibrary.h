// AudioClipLibrary: finds clips by name. A name resolves to a clip added in code or to the synth
// recipe assets/sounds/<name>.json, read once; failures are remembered so each warns only once.
//
// Reading a recipe gives a clip whose length is known at once; its samples are made once per
// process, when first needed: by the library's worker threads, for a device that plays samples
// (Prepare), or by whoever asks for them first (AudioClip::data). Making them takes the rendered
// clip from the disk cache (ClipCache) when it holds it whole, else synthesises it and stores it
// there. A cache folder that cannot be written means no cache, with one warning.
//
// The workers start with the first Prepare and end with StopBuilds (which the AudioSystem calls
// as the engine ends) or with the process.
#pragma once

#include "engine/audio/AudioClip.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

class SynthRecipe;

class AudioClipLibrary {
 public:
  [[nodiscard]] static AudioClipLibrary& Get();
  AudioClipLibrary(const AudioClipLibrary&) = delete;
  AudioClipLibrary& operator=(const AudioClipLibrary&) = delete;

  // The folder holding sounds/: the one set here, else $CRIBSHEET_ASSETS, else the build's
  // default. Changing it forgets the clips read from recipes (clips added in code stay).
  static void SetAssetsRoot(std::string root);  // empty: back to the environment/default
  static std::string AssetsRoot();
  static std::string RecipePath(const std::string& name);

  // The clip of `name`, reading its recipe on first use (its samples come later, see above).
  // Null when it cannot be made (one warning per name until the cache is cleared). Safe to call
  // from any thread.
  std::shared_ptr<const AudioClip> Load(const std::string& name);
  // Makes a clip made in code answer to its name (replaces a cached one of that name).
  void Add(std::shared_ptr<const AudioClip> clip);
  // Reads every recipe of the sounds folder that is not cached yet; returns the names read.
  std::vector<std::string> LoadAll();
  // Forgets every clip, those added in code included (builds under way finish for nobody).
  void Clear();

  // Has the workers make the clip's samples, after those asked for before; `urgent` puts it
  // ahead of them (a clip that is to play now). Nothing happens for a clip that is ready.
  void Prepare(std::shared_ptr<const AudioClip> clip, bool urgent = false);
  // Waits until every clip asked for has been made and the workers are idle.
  void WaitForBuilds();
  // Asks the builds under way to give up, drops the queued ones and joins the workers. Clips
  // they did not finish stay unmade (they are made when next needed); a later Prepare starts
  // the workers again.
  void StopBuilds();

  // The disk cache's folder: the one set here, else CacheFolderFromEnvironment() (read
  // once); empty means no cache. Setting it (tests, tools) also forgets a failed write's
  // warning.
  static void SetCacheFolder(std::string folder);
  static void UseCacheFromEnvironment();
  [[nodiscard]] static std::string CacheFolder();

  // What making samples has done since the process started, for tests and benchmarks.
  struct Stats {
    int64_t synthesised = 0;    // clips rendered by the synthesiser
    int64_t fromCache = 0;      // clips read whole from the disk cache
    int64_t cacheRejected = 0;  // cache entries found damaged, cut short or of another version
  };
  [[nodiscard]] Stats stats() const;

 private:
  AudioClipLibrary() = default;
  ~AudioClipLibrary();

  struct Entry {
    std::shared_ptr<const AudioClip> clip;  // null: the recipe failed (and has warned)
    bool fromRecipe = true;
  };
  void ForgetRecipes();
  // What a recipe's clip runs to make its samples: from the cache in `folder` (read when the
  // recipe was), else the synthesiser, storing the result in the cache.
  std::optional<std::vector<int16_t>> MakeSamples(const std::string& name, const SynthRecipe& recipe, const std::string& key,
                                                  const std::string& folder, const std::stop_token& stop);
  void Store(const std::string& name, const std::string& folder, const std::string& key, const std::vector<int16_t>& samples);
  void WorkerLoop(const std::stop_token& stop);

  std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> clips_;

  // The cache folder (resolved on the thread that reads recipes, never on a worker), the folder
  // a write has failed in (not tried again) and the one cleared of other versions' entries.
  mutable std::mutex cacheMutex_;
  bool cacheFolderKnown_ = false;
  std::string cacheFolder_;
  std::string failedFolder_;
  std::string clearedFolder_;
  std::atomic<int64_t> synthesised_{0}, fromCache_{0}, cacheRejected_{0};

  // The workers and their queue. Last, so that the workers are joined before the rest goes.
  std::mutex queueMutex_;
  std::condition_variable_any queueChanged_;
  std::deque<std::shared_ptr<const AudioClip>> queue_;
  int busy_ = 0;
  std::vector<std::jthread> workers_;
};

}  // namespace engine
