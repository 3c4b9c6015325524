// StringTable: one language's texts of the interface by key ("menu.start" -> the text), read
// from a JSON file of the form {"language": "en", "strings": {"menu.start": "Start", ...}}.
// A text may hold placeholders {0}, {1}, ... for the parts code fills in (numbers, names).
#pragma once

#include "engine/core/Status.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

class StringTable {
 public:
  using Entries = std::map<std::string, std::string, std::less<>>;

  StringTable() = default;
  StringTable(std::string language, Entries entries) : language_(std::move(language)), entries_(std::move(entries)) {}

  // `origin` names the text in the reasons (the file's path). A value that is not a string, an
  // empty key or text, or a missing "language" or "strings" refuses the whole table.
  [[nodiscard]] static Result<StringTable> Parse(std::string_view json, const std::string& origin);
  [[nodiscard]] static Result<StringTable> Load(const std::string& path);

  [[nodiscard]] const std::string* Find(std::string_view key) const;
  const std::string& language() const { return language_; }
  const Entries& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

  // The placeholders a text holds, each once, in increasing order ("{1} of {0}" gives 0, 1).
  [[nodiscard]] static std::vector<int> Placeholders(std::string_view text);
  // The index of the placeholder "{N}" (one or two digits) that starts at `at`, with its length
  // in `length`; -1 when none starts there.
  [[nodiscard]] static int PlaceholderAt(std::string_view text, size_t at, size_t& length);

 private:
  std::string language_;
  Entries entries_;
};

}  // namespace engine::ui
