// AudioClipLibrary: the name-to-clip cache, the recipe reader behind AudioClip::Load, the workers
// that make samples ahead of need, and the disk cache they read and write.
#include "engine/audio/AudioClipLibrary.h"

#include "engine/audio/ClipCache.h"
#include "engine/audio/Synth.h"
#include "engine/audio/SynthRecipe.h"
#include "engine/core/Assets.h"
#include "engine/core/DiskCache.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace engine {

namespace {

// Enough to make the largest sounds side by side, leaving a core to the frame.
int WorkerCount() {
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns the resulting -1
  // into one worker. Two cores also give one worker, eight give four.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 4);
}

}  // namespace

AudioClipLibrary& AudioClipLibrary::Get() {
  static AudioClipLibrary library;
  return library;
}

AudioClipLibrary::~AudioClipLibrary() { StopBuilds(); }

void AudioClipLibrary::SetAssetsRoot(std::string root) {
  if (Assets::Root() == root) return;
  Assets::SetRoot(std::move(root));
  // Clips already read came from the old folder.
  Get().ForgetRecipes();
}

std::string AudioClipLibrary::AssetsRoot() { return Assets::Root(); }

std::string AudioClipLibrary::RecipePath(const std::string& name) { return AssetsRoot() + "/sounds/" + name + ".json"; }

// The lock is held while the recipe is read and parsed, so two threads asking for the same new
// name read it once. No samples are made here, which keeps synthesis out of the lock.
std::shared_ptr<const AudioClip> AudioClipLibrary::Load(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (auto it = clips_.find(name); it != clips_.end()) return it->second.clip;
  std::shared_ptr<const AudioClip> clip;
  const std::string path = RecipePath(name);
  // A name with a slash or backslash is refused before any file is read, so "../x" cannot lead out
  // of the sounds folder.
  const bool plainName = !name.empty() && name.find_first_of("/\\") == std::string::npos;
  Result<std::string> text = plainName ? ReadWholeFile(path) : Result<std::string>::Fail("not a clip name");
  if (!plainName) {
    Log::Warning("audio clip '{}': not a clip name (no recipe looked up)", name);
  } else if (!text) {
    Log::Warning("audio clip '{}': no recipe at {}", name, path);
  } else {
    // The parsed text, written out again, is the cache's key: the recipe's content whatever
    // its spacing or the order of its fields.
    const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    Result<SynthRecipe> recipe = json.is_discarded() ? SynthRecipe::ParseText(*text, path) : SynthRecipe::Parse(json, path);
    if (recipe) {
      auto shared = std::make_shared<const SynthRecipe>(std::move(recipe).value());
      // By default dump throws on a string that is not valid UTF-8; the replace handler
      // substitutes the bad bytes instead.
      std::string key = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      // Fixed when the recipe is read: a later SetCacheFolder affects only clips whose recipes are
      // read after it.
      std::string folder = CacheFolder();
      const int64_t frames = shared->Frames();
      // The builder runs after Load has returned, perhaps on another thread, so it owns its name,
      // key and folder and shares ownership of the recipe.
      clip = std::make_shared<AudioClip>(
          name, frames, [this, name, shared, key = std::move(key), folder = std::move(folder)](const std::stop_token& stop) {
            return MakeSamples(name, *shared, key, folder, stop);
          });
    } else {
      Log::Warning("audio clip '{}' not built: {}", name, recipe.error());
    }
  }
  // Failures are stored too, with a null clip. The true flag lets ForgetRecipes drop the entry
  // when the assets root changes.
  clips_[name] = Entry{clip, true};
  return clip;
}

// Runs on whichever thread builds the clip. It takes no lock itself: the counters are atomic, and
// Store guards the folder names with cacheMutex_.
std::optional<std::vector<int16_t>> AudioClipLibrary::MakeSamples(const std::string& name, const SynthRecipe& recipe,
                                                                  const std::string& key, const std::string& folder,
                                                                  const std::stop_token& stop) {
  const ClipCache cache(folder, Synth::kVersion);
  bool damaged = false;
  if (std::optional<std::vector<int16_t>> cached = cache.Read(key, recipe.Frames(), &damaged)) {
    fromCache_.fetch_add(1, std::memory_order_relaxed);
    return cached;
  }
  if (damaged) {
    cacheRejected_.fetch_add(1, std::memory_order_relaxed);
    Log::Info("audio clip '{}': the cached {} is damaged or cut short; making it again", name, cache.EntryPath(key));
  }
  std::optional<std::vector<float>> rendered = Synth::Render(recipe, stop);
  // The empty result travels back to RunBuilder, which returns the clip to Waiting; nothing is
  // counted or stored for a render that was cut short.
  if (!rendered) return std::nullopt;
  synthesised_.fetch_add(1, std::memory_order_relaxed);
  std::vector<int16_t> samples = AudioClip::ToSamples(*rendered);
  // A build asked to stop is for a process on its way out: it does not wait for the disk.
  if (!stop.stop_requested()) Store(name, folder, key, samples);
  return samples;
}

void AudioClipLibrary::Store(const std::string& name, const std::string& folder, const std::string& key,
                             const std::vector<int16_t>& samples) {
  if (folder.empty()) return;
  const ClipCache cache(folder, Synth::kVersion);
  bool clear = false;
  {
    std::lock_guard lock(cacheMutex_);
    if (folder == failedFolder_) return;
    clear = folder != clearedFolder_;
    // Marked before the clearing is done, so that of several workers finishing together only one
    // clears the folder. Just one folder is remembered: storing to A, then B, then A clears A
    // twice.
    if (clear) clearedFolder_ = folder;
  }
  if (clear) cache.RemoveOtherVersions();
  // Written outside cacheMutex_, so workers can store their clips side by side; the lock is taken
  // again only to record a failure.
  if (Status written = cache.Write(key, samples); !written) {
    std::lock_guard lock(cacheMutex_);
    if (folder == failedFolder_) return;  // another worker has warned
    failedFolder_ = folder;
    Log::Warning("audio: the clip cache in {} cannot be written ({}, with '{}'); sounds are made afresh each run", folder,
                 written.error(), name);
  }
}

void AudioClipLibrary::Add(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return;
  std::lock_guard lock(mutex_);
  // The name is copied first, because the clip pointer is empty after the move below.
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
      // Locked for the lookup alone: Load takes the same non-recursive mutex, so holding it across
      // that call would deadlock.
      std::lock_guard lock(mutex_);
      if (clips_.count(name)) continue;
    }
    (void)Load(name);  // cached; a failure has warned
    // Names whose recipe failed are listed as well, since Load's result is not looked at.
    names.push_back(std::move(name));
  }
  if (ec) Log::Warning("audio: cannot list {}: {}", folder.string(), ec.message());
  // Directory order is unspecified; sorting makes the result the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

void AudioClipLibrary::ForgetRecipes() {
  std::lock_guard lock(mutex_);
  // Only the library's reference goes: whoever still holds a clip keeps it alive.
  std::erase_if(clips_, [](const auto& item) { return item.second.fromRecipe; });
}

void AudioClipLibrary::Clear() {
  std::lock_guard lock(mutex_);
  clips_.clear();
}

// --- the workers ---

void AudioClipLibrary::Prepare(std::shared_ptr<const AudioClip> clip, bool urgent) {
  if (!clip || clip->isReady()) return;
  std::lock_guard lock(queueMutex_);
  // A clip is queued at most once. With A, B, C waiting, an urgent C gives C, A, B. A clip already
  // being built has left the queue and may be queued again, but BuildSamples then returns false at
  // once.
  if (auto queued = std::find(queue_.begin(), queue_.end(), clip); queued != queue_.end()) {
    if (!urgent) return;
    queue_.erase(queued);
  }
  if (urgent)
    queue_.push_front(std::move(clip));
  else
    queue_.push_back(std::move(clip));
  // Started under queueMutex_, so two first callers cannot start two sets of workers.
  if (workers_.empty()) {
    const int count = WorkerCount();
    workers_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) workers_.emplace_back([this](const std::stop_token& stop) { WorkerLoop(stop); });
  }
  // WaitForBuilds sleeps on the same condition, so notify_one might wake it and leave the workers
  // asleep.
  queueChanged_.notify_all();
}

void AudioClipLibrary::WorkerLoop(const std::stop_token& stop) {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queueChanged_.wait(lock, stop, [&] { return !queue_.empty(); });
    // The wait also ends on a stop request, possibly with an empty queue, so this check must come
    // before front().
    if (stop.stop_requested()) return;
    std::shared_ptr<const AudioClip> clip = std::move(queue_.front());
    queue_.pop_front();
    // Raised under the same lock as the pop; otherwise WaitForBuilds could see an empty queue and
    // no busy worker while a clip is still in hand.
    ++busy_;
    lock.unlock();
    // An exception leaving the thread function would end the process. RunBuilder has already put
    // the clip back to Waiting, so a later request can try again.
    try {
      (void)clip->BuildSamples(stop);  // false: made elsewhere, or given up
    } catch (const std::exception& e) {
      Log::Error("audio clip '{}': its samples could not be made: {}", clip->name(), e.what());
    }
    // This may be the last reference if the library was cleared meanwhile; letting go before
    // relocking keeps the freeing of samples out of the lock.
    clip.reset();
    lock.lock();
    --busy_;
    queueChanged_.notify_all();
  }
}

void AudioClipLibrary::WaitForBuilds() {
  std::unique_lock lock(queueMutex_);
  queueChanged_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
}

void AudioClipLibrary::StopBuilds() {
  std::vector<std::jthread> workers;
  {
    std::lock_guard lock(queueMutex_);
    queue_.clear();
    // The threads are moved out so they can be joined without the lock, which each needs in order
    // to leave its loop. workers_ is left empty, so the next Prepare starts a new set.
    workers.swap(workers_);
    // All are asked to stop before any is joined, so they wind down together and not one after
    // another.
    for (std::jthread& w : workers) w.request_stop();
  }
  queueChanged_.notify_all();
  workers.clear();  // joins each
}

// --- the cache folder ---

void AudioClipLibrary::SetCacheFolder(std::string folder) {
  AudioClipLibrary& library = Get();
  std::lock_guard lock(library.cacheMutex_);
  // A flag of its own, because an empty folder is a valid choice that means no cache.
  library.cacheFolderKnown_ = true;
  library.cacheFolder_ = std::move(folder);
  library.failedFolder_.clear();
  library.clearedFolder_.clear();
}

void AudioClipLibrary::UseCacheFromEnvironment() {
  AudioClipLibrary& library = Get();
  std::lock_guard lock(library.cacheMutex_);
  // The environment is not read here but by the next CacheFolder call.
  library.cacheFolderKnown_ = false;
  library.failedFolder_.clear();
  library.clearedFolder_.clear();
}

std::string AudioClipLibrary::CacheFolder() {
  AudioClipLibrary& library = Get();
  std::lock_guard lock(library.cacheMutex_);
  if (!library.cacheFolderKnown_) {
    library.cacheFolder_ = CacheFolderFromEnvironment();
    library.cacheFolderKnown_ = true;
  }
  return library.cacheFolder_;
}

AudioClipLibrary::Stats AudioClipLibrary::stats() const {
  // Each counter is read on its own, so while builds are running the three values may belong to
  // slightly different moments.
  return {synthesised_.load(std::memory_order_relaxed), fromCache_.load(std::memory_order_relaxed),
          cacheRejected_.load(std::memory_order_relaxed)};
}

}  // namespace engine
