// Text: small string helpers shared by the engine's parsers of names and commands.
#pragma once

#include <string_view>

namespace engine {

// Equal but for the case of ASCII letters ("esc" and "Esc"); other bytes compare as they are.
constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace engine
