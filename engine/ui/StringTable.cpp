// StringTable: reading a table and the placeholders of its texts.
#include "engine/ui/StringTable.h"

#include "engine/core/FileIO.h"
#include "engine/scene/JsonText.h"

#include <algorithm>

namespace engine::ui {

// Reads one language's table from JSON and recognises the numbered placeholders in its texts. Load
// reads the file and hands it to Parse, which builds the table only after every entry has passed,
// so a failure gives a reason and never a partial table. PlaceholderAt alone decides what counts
// as a placeholder; Placeholders asks it at each opening brace.
Result<StringTable> StringTable::Parse(std::string_view json, const std::string& origin) {
  Result<Json> parsed = ParseJson(json);
  if (!parsed) return Result<StringTable>::Fail(origin + ": " + parsed.error());
  const Json& root = *parsed;
  if (!root.is_object()) return Result<StringTable>::Fail(origin + ": the table is not a JSON object");
  auto language = root.find("language");
  if (language == root.end() || !language->is_string() || language->get_ref<const std::string&>().empty())
    return Result<StringTable>::Fail(origin + ": \"language\" must name the table's language");
  auto strings = root.find("strings");
  if (strings == root.end() || !strings->is_object())
    return Result<StringTable>::Fail(origin + ": \"strings\" must be an object of keys and texts");
  Entries entries;
  for (const auto& [key, value] : strings->items()) {
    if (key.empty()) return Result<StringTable>::Fail(origin + ": strings: a key is empty");
    if (!value.is_string()) return Result<StringTable>::Fail(origin + ": strings." + key + ": the text must be a string");
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty()) return Result<StringTable>::Fail(origin + ": strings." + key + ": the text is empty");
    entries.emplace(key, text);
  }
  return StringTable(language->get<std::string>(), std::move(entries));
}

Result<StringTable> StringTable::Load(const std::string& path) {
  Result<std::string> text = ReadWholeFile(path);
  if (!text) return Result<StringTable>::Fail(text.error());
  return Parse(*text, path);
}

// The pointer refers to the table's own entry, so it must not outlive the table. The map's
// transparent comparison lets a string_view be looked up without building a string.
const std::string* StringTable::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

int StringTable::PlaceholderAt(std::string_view text, size_t at, size_t& length) {
  if (at >= text.size() || text[at] != '{') return -1;
  size_t end = at + 1;
  // At most two digits are read: "{12}" gives 12 with length 4, while "{123}" stops at the 3,
  // where the closing brace should be, and is refused.
  int index = 0;
  while (end < text.size() && end - at <= 2 && text[end] >= '0' && text[end] <= '9') index = index * 10 + (text[end++] - '0');
  // The first test refuses "{}". `length` is written only on success.
  if (end == at + 1 || end >= text.size() || text[end] != '}') return -1;
  length = end + 1 - at;
  return index;
}

std::vector<int> StringTable::Placeholders(std::string_view text) {
  std::vector<int> found;
  // The search goes on one character after each brace, so the placeholder in "{{0}" is still
  // found.
  for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    size_t length = 0;
    const int index = PlaceholderAt(text, open, length);
    if (index >= 0 && std::find(found.begin(), found.end(), index) == found.end()) found.push_back(index);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace engine::ui
