// JsonRecord: plain records (structs with a static Reflect(RecordBuilder<R>&)) to and from
// JSON text and files. Files are written atomically; a missing or corrupt file is a warning
// and a default, never a crash.
#pragma once

#include "engine/core/Log.h"
#include "engine/scene/TypeRegistry.h"

#include <string>
#include <string_view>

namespace engine {

class JsonRecord {
 public:
  // Writes through a temporary file in the same folder and a rename, so that a crash in the
  // middle leaves the old file whole. False with the reason on failure.
  static bool WriteFileAtomic(const std::string& path, std::string_view text, std::string& error);
  static bool ReadFile(const std::string& path, std::string& out, std::string& error);
  // Parses JSON text; false with the parser's reason (line and column) on failure. Numbers
  // beyond a double's range and nesting deeper than kMaxDepth are failures too, so that no
  // later walk over the value (saving it, reading it) can run out of stack.
  static bool ParseText(std::string_view text, Json& out, std::string& error);
  static constexpr int kMaxDepth = 1000;

  // JSON text of a value; bytes that are not UTF-8 become U+FFFD rather than an exception.
  static std::string Dump(const Json& value, int indent = 2);

  // Removes temporaries that an interrupted WriteFileAtomic of `path` left behind (those of
  // processes that are no longer running).
  static void RemoveStaleTemporaries(const std::string& path);

  template <typename R>
  static std::string ToJson(const R& record, int indent = 2) {
    return Dump(ValueCodec<R>::ToJson(record), indent);
  }

  // Members missing from the text keep the values `out` had; on failure `out` is unchanged.
  template <typename R>
  static bool FromJson(std::string_view text, R& out, std::string& error) {
    Json j;
    if (!ParseText(text, j, error)) return false;
    R result = out;
    error = ValueCodec<R>::FromJson(j, result, ValueContext{});
    if (!error.empty()) return false;
    out = std::move(result);
    return true;
  }

  // Logs an error and returns false when the file cannot be written.
  template <typename R>
  static bool Save(const std::string& path, const R& record) {
    std::string error;
    if (WriteFileAtomic(path, ToJson(record) + "\n", error)) return true;
    Log::Error("JsonRecord: cannot save '{}': {}", path, error);
    return false;
  }

  // The record in the file, or `fallback` with a warning when it is missing or corrupt.
  template <typename R>
  static R Load(const std::string& path, const R& fallback = R{}, bool* loaded = nullptr) {
    if (loaded) *loaded = false;
    std::string text, error;
    RemoveStaleTemporaries(path);
    if (!ReadFile(path, text, error)) {
      Log::Warning("JsonRecord: {}; using defaults", error);
      return fallback;
    }
    R record = fallback;
    if (!FromJson(text, record, error)) {
      Log::Warning("JsonRecord: '{}' is corrupt ({}); using defaults", path, error);
      return fallback;
    }
    if (loaded) *loaded = true;
    return record;
  }
};

}  // namespace engine
