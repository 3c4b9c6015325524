// GlProgramCache: the entry format and its checks.
//
// An entry, in the machine's own byte order (one from a machine of the other order fails its
// checks and is made again):
//   0   8 bytes  "CRIBPROG"
//   8   u32      the entry format's version (kEntryVersion)
//   12  u32      the driver's binary format
//   16  u64      bytes of the key
//   24  u64      bytes of the binary
//   32  u64      checksum of the key and the binary, seeded with the fields above
//   40           the key, then the binary
#include "engine/backend/sdl/GlProgramCache.h"

#include "engine/core/DiskCache.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace engine {
namespace {

constexpr char kMagic[8] = {'C', 'R', 'I', 'B', 'P', 'R', 'O', 'G'};
constexpr uint32_t kEntryVersion = 1;
constexpr size_t kHeaderBytes = 40;
constexpr uint64_t kNameSeed = 0x70726f6772616d73ull;
// No program of ours comes near this; a bigger file is not read.
constexpr uint64_t kMaxEntryBytes = 64ull << 20;
// The game has a handful of programs; entries left by older builds and drivers are removed
// beyond this many, the oldest first.
constexpr size_t kMaxEntries = 32;

struct Header {
  uint32_t version = 0;
  uint32_t format = 0;
  uint64_t keyBytes = 0;
  uint64_t binaryBytes = 0;
  uint64_t checksum = 0;
};

uint64_t EntryChecksum(const Header& h, std::string_view key, std::string_view binary) {
  uint64_t seed = CacheChecksumMix(0x9E3779B97F4A7C15ull, (static_cast<uint64_t>(h.version) << 32) | h.format);
  seed = CacheChecksumMix(seed, h.keyBytes);
  seed = CacheChecksumMix(seed, h.binaryBytes);
  return CacheChecksum(binary, CacheChecksum(key, seed));
}

// Whether a file name is one of an entry: "program-<16 hex digits>.bin".
bool IsEntryName(std::string_view name) {
  constexpr std::string_view kPrefix = "program-", kSuffix = ".bin";
  if (name.size() != kPrefix.size() + 16 + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  for (char c : name.substr(kPrefix.size(), 16))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes the oldest entries of `folder` beyond kMaxEntries; other files are left alone.
void RemoveOldEntries(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::pair<fs::file_time_type, fs::path>> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    if (!IsEntryName(it->path().filename().string()) || !it->is_regular_file(fileError)) continue;
    const fs::file_time_type written = it->last_write_time(fileError);
    if (!fileError) entries.emplace_back(written, it->path());
  }
  if (entries.size() <= kMaxEntries) return;
  std::sort(entries.begin(), entries.end());
  for (size_t i = 0; i + kMaxEntries < entries.size(); ++i) fs::remove(entries[i].second, ec);
}

std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

}  // namespace

GlProgramCache& GlProgramCache::Get() {
  static GlProgramCache cache;
  return cache;
}

void GlProgramCache::SetFolder(std::string folder) {
  folder_ = std::move(folder);
  folderKnown_ = true;
  storeFailureLogged_ = false;
}

void GlProgramCache::UseFolderFromEnvironment() {
  folderKnown_ = false;
  storeFailureLogged_ = false;
}

const std::string& GlProgramCache::folder() {
  if (!folderKnown_) {
    const std::string base = CacheFolderFromEnvironment();
    folder_ = base.empty() ? std::string() : (std::filesystem::path(base) / "shaders").string();
    folderKnown_ = true;
  }
  return folder_;
}

bool GlProgramCache::Supported() {
  const bool core = epoxy_is_desktop_gl() ? epoxy_gl_version() >= 41 : epoxy_gl_version() >= 30;
  if (!core && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}

std::string GlProgramCache::DriverKey() {
  return GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" + GlString(GL_VERSION) + "\n";
}

std::string GlProgramCache::EntryPath(std::string_view key) {
  return (std::filesystem::path(folder()) / fmt::format("program-{:016x}.bin", CacheChecksum(key, kNameSeed))).string();
}

GLuint GlProgramCache::Load(std::string_view key) {
  if (folder().empty()) return 0;
  const std::string path = EntryPath(key);
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return 0;  // no entry
  auto refuse = [this]() -> GLuint {
    ++stats_.damaged;
    return 0;
  };
  if (size < kHeaderBytes + key.size() || size > kMaxEntryBytes) return refuse();
  std::string entry(static_cast<size_t>(size), '\0');
  std::ifstream in(path, std::ios::binary);
  if (!in.read(entry.data(), static_cast<std::streamsize>(entry.size())) || std::memcmp(entry.data(), kMagic, sizeof kMagic) != 0)
    return refuse();
  Header h;
  h.version = CacheField<uint32_t>(entry, 8);
  h.format = CacheField<uint32_t>(entry, 12);
  h.keyBytes = CacheField<uint64_t>(entry, 16);
  h.binaryBytes = CacheField<uint64_t>(entry, 24);
  h.checksum = CacheField<uint64_t>(entry, 32);
  if (h.version != kEntryVersion || h.keyBytes != key.size() || h.binaryBytes == 0 ||
      size != kHeaderBytes + h.keyBytes + h.binaryBytes)
    return refuse();
  const std::string_view storedKey = std::string_view(entry).substr(kHeaderBytes, key.size());
  const std::string_view binary = std::string_view(entry).substr(kHeaderBytes + key.size());
  if (EntryChecksum(h, storedKey, binary) != h.checksum || storedKey != key) return refuse();

  GLuint program = glCreateProgram();
  glProgramBinary(program, h.format, binary.data(), static_cast<GLsizei>(binary.size()));
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // A driver that refuses a binary may also flag an error; it is this miss, not the caller's.
  while (glGetError() != GL_NO_ERROR) linked = GL_FALSE;
  if (!linked) {
    glDeleteProgram(program);
    ++stats_.driverRefused;
    return 0;
  }
  ++stats_.loaded;
  return program;
}

bool GlProgramCache::Store(std::string_view key, GLuint program) {
  if (folder().empty()) return false;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  std::string binary(static_cast<size_t>(std::max(length, 0)), '\0');
  GLsizei written = 0;
  GLenum format = 0;
  if (length > 0) glGetProgramBinary(program, length, &written, &format, binary.data());
  while (glGetError() != GL_NO_ERROR) written = 0;
  if (written <= 0) return false;
  binary.resize(static_cast<size_t>(written));

  Header h;
  h.version = kEntryVersion;
  h.format = format;
  h.keyBytes = key.size();
  h.binaryBytes = binary.size();
  h.checksum = EntryChecksum(h, key, binary);
  std::string entry(kHeaderBytes, '\0');
  std::memcpy(entry.data(), kMagic, sizeof kMagic);
  PutCacheField(entry, 8, h.version);
  PutCacheField(entry, 12, h.format);
  PutCacheField(entry, 16, h.keyBytes);
  PutCacheField(entry, 24, h.binaryBytes);
  PutCacheField(entry, 32, h.checksum);
  entry.append(key).append(binary);
  if (Status saved = WriteFileAtomic(EntryPath(key), entry); !saved) {
    if (!storeFailureLogged_) Log::Warning("renderer: shader programs are not kept for the next start: {}", saved.error());
    storeFailureLogged_ = true;
    return false;
  }
  ++stats_.stored;
  RemoveOldEntries(folder());
  return true;
}

}  // namespace engine
