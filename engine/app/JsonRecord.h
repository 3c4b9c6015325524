// JsonRecord: plain records (structs with a static Reflect(RecordBuilder<R>&)) to and from
// JSON text and files. Files are written atomically (FileIO); a missing or corrupt file is a warning
// and a default, never a crash.
#pragma once

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/TypeBuilder.h"

#include <string>
#include <string_view>

namespace engine {

class JsonRecord {
 public:
  template <typename R>
  static std::string ToJson(const R& record, int indent = 2) {
    return DumpJson(ValueCodec<R>::ToJson(record), indent);
  }

  // Members missing from the text keep the values `out` had; on failure `out` is unchanged.
  template <typename R>
  static bool FromJson(std::string_view text, R& out, std::string& error) {
    Result<Json> j = ParseJson(text);
    if (!j) {
      error = j.error();
      return false;
    }
    R result = out;
    error = ValueCodec<R>::FromJson(*j, result, ValueContext{});
    if (!error.empty()) return false;
    out = std::move(result);
    return true;
  }

  // Logs an error and returns false when the file cannot be written.
  template <typename R>
  static bool Save(const std::string& path, const R& record) {
    Status written = WriteFileAtomic(path, ToJson(record) + "\n");
    if (written) return true;
    Log::Error("JsonRecord: cannot save '{}': {}", path, written.error());
    return false;
  }

  // The record in the file, or `fallback` with a warning when it is missing or corrupt.
  template <typename R>
  static R Load(const std::string& path, const R& fallback = R{}, bool* loaded = nullptr) {
    if (loaded) *loaded = false;
    RemoveStaleTemporaries(path);
    Result<std::string> text = ReadWholeFile(path);
    if (!text) {
      Log::Warning("JsonRecord: {}; using defaults", text.error());
      return fallback;
    }
    R record = fallback;
    std::string error;
    if (!FromJson(*text, record, error)) {
      Log::Warning("JsonRecord: '{}' is corrupt ({}); using defaults", path, error);
      return fallback;
    }
    if (loaded) *loaded = true;
    return record;
  }
};

}  // namespace engine
