// ClipCache: the entry format, its checks, and where the folder is.
//
// An entry, in the machine's own byte order (an entry from a machine of the other order fails
// its checks and is made again):
//   0   8 bytes  "CRIBCLIP"
//   8   u32      the synthesiser's version
//   12  u32      channels (2)
//   16  u64      stereo frames
//   24  u64      bytes of the key
//   32  u64      checksum of the key and the samples, seeded with the fields above
//   40           the key, then frames x 2 16-bit samples
#include "engine/audio/ClipCache.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/DiskCache.h"
#include "engine/core/FileIO.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

constexpr char kMagic[8] = {'C', 'R', 'I', 'B', 'C', 'L', 'I', 'P'};
constexpr size_t kHeaderBytes = 40;
constexpr std::string_view kSuffix = ".clip";
constexpr uint64_t kNameSeed = 0x6372696273686565ull;

struct Header {
  uint32_t version = 0;
  uint32_t channels = 0;
  uint64_t frames = 0;
  uint64_t keyBytes = 0;
  uint64_t checksum = 0;
};

uint64_t FieldSeed(const Header& h) {
  uint64_t seed = CacheChecksumMix(0x9E3779B97F4A7C15ull, (static_cast<uint64_t>(h.version) << 32) | h.channels);
  seed = CacheChecksumMix(seed, h.frames);
  return CacheChecksumMix(seed, h.keyBytes);
}

uint64_t EntryChecksum(const Header& h, std::string_view key, std::string_view samples) {
  return CacheChecksum(samples, CacheChecksum(key, FieldSeed(h)));
}

// The version of an entry's file name "v<version>-<16 hex>.clip"; nothing for any other name.
std::optional<uint32_t> EntryVersion(std::string_view name) {
  if (name.size() < 2 + kSuffix.size() || name[0] != 'v' || !name.ends_with(kSuffix)) return std::nullopt;
  name.remove_suffix(kSuffix.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash < 2 || dash > 11 || name.size() - dash - 1 != 16) return std::nullopt;
  uint64_t version = 0;
  for (size_t i = 1; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    version = version * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  for (size_t i = dash + 1; i < name.size(); ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return std::nullopt;
  if (version > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(version);
}

}  // namespace

ClipCache::ClipCache(std::string folder, uint32_t version) : folder_(std::move(folder)), version_(version) {}

std::string ClipCache::EntryPath(std::string_view key) const {
  return (std::filesystem::path(folder_) / fmt::format("v{}-{:016x}{}", version_, CacheChecksum(key, kNameSeed), kSuffix))
      .string();
}

std::optional<std::vector<int16_t>> ClipCache::Read(std::string_view key, int64_t frames, bool* damaged) const {
  if (damaged) *damaged = false;
  if (folder_.empty() || frames < 0) return std::nullopt;
  // Read here rather than through ReadWholeFile: the samples go straight into the clip's
  // buffer, without the copies of a whole-file string (megabytes for the music).
  std::FILE* f = std::fopen(EntryPath(key).c_str(), "rb");
  if (!f) return std::nullopt;
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  auto reject = [&]() -> std::optional<std::vector<int16_t>> {
    if (damaged) *damaged = true;
    return std::nullopt;
  };
  struct stat info {};
  if (::fstat(::fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) return reject();
  std::string head(kHeaderBytes + key.size(), '\0');
  if (std::fread(head.data(), 1, head.size(), f) != head.size() || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0)
    return reject();
  Header h;
  h.version = CacheField<uint32_t>(head, 8);
  h.channels = CacheField<uint32_t>(head, 12);
  h.frames = CacheField<uint64_t>(head, 16);
  h.keyBytes = CacheField<uint64_t>(head, 24);
  h.checksum = CacheField<uint64_t>(head, 32);
  const uint64_t sampleBytes = static_cast<uint64_t>(frames) * AudioClip::kChannels * sizeof(int16_t);
  if (h.version != version_ || h.channels != AudioClip::kChannels || h.frames != static_cast<uint64_t>(frames) ||
      h.keyBytes != key.size() || static_cast<uint64_t>(info.st_size) != kHeaderBytes + key.size() + sampleBytes)
    return reject();
  std::vector<int16_t> samples(static_cast<size_t>(frames) * AudioClip::kChannels);
  if (std::fread(samples.data(), 1, sampleBytes, f) != sampleBytes) return reject();
  const std::string_view storedKey = std::string_view(head).substr(kHeaderBytes);
  const std::string_view sampleView(reinterpret_cast<const char*>(samples.data()), sampleBytes);
  if (EntryChecksum(h, storedKey, sampleView) != h.checksum) return reject();
  // A whole entry of another recipe whose key hashed to the same name: not ours, not damaged.
  if (storedKey != key) return std::nullopt;
  return samples;
}

Status ClipCache::Write(std::string_view key, const std::vector<int16_t>& samples) const {
  if (folder_.empty()) return Status::Fail("no cache folder");
  Header h;
  h.version = version_;
  h.channels = AudioClip::kChannels;
  h.frames = samples.size() / AudioClip::kChannels;
  h.keyBytes = key.size();
  const size_t sampleBytes = samples.size() * sizeof(int16_t);
  std::string entry(kHeaderBytes + key.size() + sampleBytes, '\0');
  std::memcpy(entry.data(), kMagic, sizeof kMagic);
  std::memcpy(entry.data() + kHeaderBytes, key.data(), key.size());
  if (sampleBytes) std::memcpy(entry.data() + kHeaderBytes + key.size(), samples.data(), sampleBytes);
  h.checksum = EntryChecksum(h, key, std::string_view(entry).substr(kHeaderBytes + key.size()));
  PutCacheField(entry, 8, h.version);
  PutCacheField(entry, 12, h.channels);
  PutCacheField(entry, 16, h.frames);
  PutCacheField(entry, 24, h.keyBytes);
  PutCacheField(entry, 32, h.checksum);
  return WriteFileAtomic(EntryPath(key), entry);
}

void ClipCache::RemoveOtherVersions() const {
  if (folder_.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    // Only names of the cache's own making: the folder may be one the user shares.
    const std::optional<uint32_t> version = EntryVersion(it->path().filename().string());
    if (!version || *version == version_) continue;
    std::error_code removeError;
    if (it->is_regular_file(removeError)) fs::remove(it->path(), removeError);
  }
}

}  // namespace engine
