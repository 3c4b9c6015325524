// JsonText: JSON text to values and back.
#pragma once

#include "engine/core/Status.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::json;

// Parses JSON text; the parser's reason (line and column) on failure. Numbers beyond a
// double's range and nesting deeper than kMaxJsonDepth are failures too, so that no later walk
// over the value (saving it, reading it) can run out of stack. Comments are allowed.
Result<Json> ParseJson(std::string_view text);
inline constexpr int kMaxJsonDepth = 1000;

// JSON text of a value; bytes that are not UTF-8 become U+FFFD rather than an exception.
std::string DumpJson(const Json& value, int indent = 2);

}  // namespace engine
