// Preferences: loaded from the data folder on first use, written back on Flush.
#include "engine/app/Preferences.h"

#include "engine/app/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/scene/JsonText.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>

namespace engine {
namespace {

// The mutex guards both other fields; `values` stands for the file's contents only once `loaded`
// is true.
struct Store {
  std::mutex mutex;
  bool loaded = false;
  Json values = Json::object();
};

Store& S() {
  static Store store;
  return store;
}

// A corrupt file would be overwritten by the next Flush: it moves aside to "<file>.bad" first,
// so that what the player had can still be looked at.
void KeepAside(const std::string& path, const std::string& why) {
  std::error_code ec;
  std::filesystem::rename(path, path + ".bad", ec);
  if (ec)
    Log::Warning("Preferences: '{}' is unreadable ({}); starting empty (it could not be kept aside: {})", path, why, ec.message());
  else
    Log::Warning("Preferences: '{}' is unreadable ({}); starting empty, the old file is kept as '{}.bad'", path, why, path);
}

// Called with the mutex held.
Json& Values() {
  Store& s = S();
  if (s.loaded) return s.values;
  // Set before reading, so an unreadable file is handled once and not again at every access.
  s.loaded = true;
  s.values = Json::object();
  // filePath does not touch the store's mutex, which the caller already holds and which cannot be
  // locked twice.
  std::string path = Preferences::filePath();
  RemoveStaleTemporaries(path);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return s.values;  // first run: nothing stored yet
  Result<std::string> text = ReadWholeFile(path);
  // A read error is carried over into the parse result, so one check below handles both failures.
  Result<Json> parsed = text ? ParseJson(*text) : Result<Json>(text.status());
  if (!parsed) {
    KeepAside(path, parsed.error());
  } else if (!parsed->is_object()) {
    // Text such as [1, 2] parses well but has no keys to look up.
    KeepAside(path, "it does not hold an object");
  } else {
    s.values = std::move(parsed).value();
  }
  return s.values;
}

// The pointer leads into the store, so it is good only while the caller holds the mutex and
// changes nothing. Using find keeps a lookup from adding the key.
const Json* Lookup(std::string_view key) {
  Json& v = Values();
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

}  // namespace

void Preferences::SetInt(std::string_view key, int value) {
  std::lock_guard lock(S().mutex);
  // Replaces whatever the key held, even a value of another type.
  Values()[std::string(key)] = value;
}

int Preferences::GetInt(std::string_view key, int fallback) {
  std::lock_guard lock(S().mutex);
  const Json* v = Lookup(key);
  if (!v || !v->is_number_integer()) return fallback;
  // A hand-edited file may hold any integer; one outside an int is not ours.
  if (v->is_number_unsigned()) return v->get<uint64_t>() <= static_cast<uint64_t>(INT_MAX) ? v->get<int>() : fallback;
  // The parser keeps non-negative integers as unsigned, so this point is reached by negative
  // numbers and by values from SetInt. Reading 64 bits allows the range test before narrowing:
  // -3000000000 gives the fallback.
  auto n = v->get<int64_t>();
  return n >= INT_MIN && n <= INT_MAX ? static_cast<int>(n) : fallback;
}

void Preferences::SetFloat(std::string_view key, float value) {
  std::lock_guard lock(S().mutex);
  Values()[std::string(key)] = static_cast<double>(value);
}

float Preferences::GetFloat(std::string_view key, float fallback) {
  std::lock_guard lock(S().mutex);
  const Json* v = Lookup(key);
  // Integers pass as well, so a 2 stored with SetInt reads as 2.0.
  if (!v || !v->is_number()) return fallback;
  double d = v->get<double>();
  // 1e300 is a finite double but exceeds FLT_MAX, so it gives the fallback instead of an undefined
  // conversion.
  return std::isfinite(d) && std::fabs(d) <= FLT_MAX ? static_cast<float>(d) : fallback;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(S().mutex);
  Values()[std::string(key)] = std::string(value);
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
  std::lock_guard lock(S().mutex);
  const Json* v = Lookup(key);
  return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

bool Preferences::HasKey(std::string_view key) {
  std::lock_guard lock(S().mutex);
  // The type is not looked at: a key holding a string exists here, yet GetInt still returns its
  // fallback for it.
  return Lookup(key) != nullptr;
}

void Preferences::DeleteKey(std::string_view key) {
  std::lock_guard lock(S().mutex);
  Json& v = Values();
  if (auto it = v.find(key); it != v.end()) v.erase(it);
}

void Preferences::DeleteAll() {
  std::lock_guard lock(S().mutex);
  // Going through Values() marks the store as loaded; otherwise the next access would read the old
  // file back in.
  Values() = Json::object();
}

Status Preferences::Flush() {
  std::lock_guard lock(S().mutex);
  std::string path = filePath();
  // Values() loads the file if nothing has yet, so a Flush before any other use writes the stored
  // entries back and not an empty object.
  Status written = WriteFileAtomic(path, DumpJson(Values()) + "\n");
  if (!written) Log::Error("Preferences: cannot write '{}': {}", path, written.error());
  return written;
}

std::string Preferences::filePath() { return Application::configPath() + "/preferences.json"; }

void Preferences::Reload() {
  std::lock_guard lock(S().mutex);
  // Changes not yet flushed are lost here.
  S().loaded = false;
  S().values = Json::object();
}

}  // namespace engine
