// DiskCache: the cache folder's rules and the entries' checksum.
#include "engine/core/DiskCache.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine {

// Chooses the cache folder by precedence and checksums entries by folding seed, length, whole
// words and tail through this one step. For a fixed word the step is reversible (xor, odd
// multiplier, xor-shift), so two differing states never merge while the remaining words are equal.
uint64_t CacheChecksumMix(uint64_t h, uint64_t word) {
  h ^= word;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

std::string CacheFolderFrom(const char* cribsheetCacheDir, const char* xdgCacheHome, const char* home) {
  if (cribsheetCacheDir && *cribsheetCacheDir) return cribsheetCacheDir;
  // A relative XDG_CACHE_HOME is to be ignored, as the base directory rules say.
  if (xdgCacheHome && *xdgCacheHome == '/') return (std::filesystem::path(xdgCacheHome) / "cribsheet").string();
  if (home && *home) return (std::filesystem::path(home) / ".cache" / "cribsheet").string();
  return {};
}

std::string CacheFolderFromEnvironment() {
  return CacheFolderFrom(std::getenv("CRIBSHEET_CACHE_DIR"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

uint64_t CacheChecksum(std::string_view bytes, uint64_t seed) {
  // Mixing the length first separates inputs that differ only in trailing zero bytes, whose padded
  // tails match.
  uint64_t h = CacheChecksumMix(seed, bytes.size());
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    h = CacheChecksumMix(h, word);
  }
  // For 11 bytes the loop takes 8 and the tail holds 3, zero-padded.
  uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  h = CacheChecksumMix(h, tail);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

}  // namespace engine
