// ClipCache: rendered clips kept on disk between runs, so that a sound is synthesised once per
// machine rather than once per start. An entry is keyed by the recipe's content and the
// synthesiser's version (Synth::kVersion); its file name is made from a hash of the key alone,
// so no recipe text can name a path outside the folder. Each entry holds the whole key (a hash
// collision is a miss, never another sound), the frame count and a checksum of the key and
// samples: a file cut short, grown or damaged anywhere is a miss, and its clip is made again.
// Entries are written atomically (WriteFileAtomic), so a reader never sees half of one.
//
// The folder is the game's cache folder (CacheFolderFromEnvironment, engine/core/DiskCache.h).
// Safe to use from several threads at once.
#pragma once

#include "engine/core/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ClipCache {
 public:
  // An empty folder is no cache: every read misses and writes fail.
  explicit ClipCache(std::string folder, uint32_t version);

  const std::string& folder() const { return folder_; }
  uint32_t version() const { return version_; }

  // The entry's file: <folder>/v<version>-<16 hex digits>.clip.
  [[nodiscard]] std::string EntryPath(std::string_view key) const;

  // The samples cached under `key` for a clip of `frames` stereo frames; nothing when there is
  // no entry or it is not whole (wrong size, checksum, version or key). `damaged`, when given,
  // is set when an entry was there but could not be used.
  [[nodiscard]] std::optional<std::vector<int16_t>> Read(std::string_view key, int64_t frames, bool* damaged = nullptr) const;
  // Stores the samples under `key`, replacing any entry there; the reason when it cannot.
  [[nodiscard]] Status Write(std::string_view key, const std::vector<int16_t>& samples) const;
  // Removes the entries of other versions of the synthesiser (and temporaries they left).
  void RemoveOtherVersions() const;

 private:
  std::string folder_;
  uint32_t version_;
};

}  // namespace engine
