// What the game's caches on disk share: the folder they live in and the checksum their
// entries carry. Each cache keeps files of its own naming in that folder (the rendered sounds,
// the linked shader programs) and treats a file that fails its checks as missing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// The cache folder from the environment's values (null when unset): cribsheetCacheDir as it
// is, else xdgCacheHome/cribsheet when it is an absolute path, else home/.cache/cribsheet;
// empty when there is none of them.
[[nodiscard]] std::string CacheFolderFrom(const char* cribsheetCacheDir, const char* xdgCacheHome, const char* home);
// CacheFolderFrom this process's $CRIBSHEET_CACHE_DIR, $XDG_CACHE_HOME and $HOME.
[[nodiscard]] std::string CacheFolderFromEnvironment();

// A seeded 64-bit checksum of `bytes`: any change to one 8-byte word, or to the length,
// changes it. Not for secrets: it finds damage, not tampering.
[[nodiscard]] uint64_t CacheChecksum(std::string_view bytes, uint64_t seed);
// One step of that checksum: `h` with one 64-bit word mixed in (to seed it with header fields).
[[nodiscard]] uint64_t CacheChecksumMix(uint64_t h, uint64_t word);

// A fixed-size field of an entry's header, in the machine's own byte order (an entry from a
// machine of the other order fails its checks). The caller makes sure the bytes are there.
template <typename T>
requires std::is_trivially_copyable_v<T>
void PutCacheField(std::string& entry, size_t at, T value) { std::memcpy(entry.data() + at, &value, sizeof value); }
template <typename T>
requires std::is_trivially_copyable_v<T> T CacheField(std::string_view entry, size_t at) {
  T value;
  std::memcpy(&value, entry.data() + at, sizeof value);
  return value;
}

}  // namespace engine
