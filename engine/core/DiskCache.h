// What the game's caches on disk share: the folder they live in and the checksum their
// entries carry. Each cache keeps files of its own naming in that folder (the rendered sounds,
// the linked shader programs) and treats a file that fails its checks as missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace engine
