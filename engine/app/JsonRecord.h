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
  [[nodiscard]] static std::string ToJson(const R& record, int indent = 2) {
    return DumpJson(ValueCodec<R>::ToJson(record), indent);
  }

  // Members missing from the text keep the values `out` had; on failure `out` is unchanged.
  template <typename R>
  static Status FromJson(std::string_view text, R& out) {
    Result<Json> j = ParseJson(text);
    if (!j) return j.status();
    R result = out;
    Status read = ValueCodec<R>::FromJson(*j, result, ValueContext{});
    if (!read) return read;
    out = std::move(result);
    return {};
  }

  // Logs an error and fails (with the file's reason) when the file cannot be written.
  template <typename R>
  static Status Save(const std::string& path, const R& record) {
    Status written = WriteFileAtomic(path, ToJson(record) + "\n");
    if (!written) Log::Error("JsonRecord: cannot save '{}': {}", path, written.error());
    return written;
  }

  // The record in the file, or `fallback` with a warning when it is missing or corrupt.
  template <typename R>
  [[nodiscard]] static R Load(const std::string& path, const R& fallback = R{}, bool* loaded = nullptr) {
    if (loaded) *loaded = false;
    RemoveStaleTemporaries(path);
    Result<std::string> text = ReadWholeFile(path);
    if (!text) {
      Log::Warning("JsonRecord: {}; using defaults", text.error());
      return fallback;
    }
    R record = fallback;
    if (Status read = FromJson(*text, record); !read) {
      Log::Warning("JsonRecord: '{}' is corrupt ({}); using defaults", path, read.error());
      return fallback;
    }
    if (loaded) *loaded = true;
    return record;
  }
};

}  // namespace engine
