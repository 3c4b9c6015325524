// Names of the interface's enumerations, both ways.
#include "engine/ui/UiEnums.h"
#include "engine/ui/UiCodecs.h"

#include <array>
#include <utility>

namespace engine {

namespace {

// Two tables pair enumerators with their names, and the templates below search a table in either
// direction or list its names for an error. The public functions and JSON codecs only pick a
// table, so each spelling lives in one place. A new enumerator needs a row here and a larger array
// size.
constexpr std::array<std::pair<TextAnchor, const char*>, 9> kAnchors{{
    {TextAnchor::UpperLeft, "UpperLeft"},
    {TextAnchor::UpperCenter, "UpperCenter"},
    {TextAnchor::UpperRight, "UpperRight"},
    {TextAnchor::MiddleLeft, "MiddleLeft"},
    {TextAnchor::MiddleCenter, "MiddleCenter"},
    {TextAnchor::MiddleRight, "MiddleRight"},
    {TextAnchor::LowerLeft, "LowerLeft"},
    {TextAnchor::LowerCenter, "LowerCenter"},
    {TextAnchor::LowerRight, "LowerRight"},
}};

constexpr std::array<std::pair<UiRenderMode, const char*>, 2> kModes{{
    {UiRenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
    {UiRenderMode::WorldSpace, "WorldSpace"},
}};

template <typename E, size_t N>
std::optional<E> FromName(const std::array<std::pair<E, const char*>, N>& table, std::string_view name) {
  for (const auto& [value, text] : table)
    if (name == text) return value;
  return std::nullopt;
}

template <typename E, size_t N>
const char* ToName(const std::array<std::pair<E, const char*>, N>& table, E value) {
  for (const auto& [v, text] : table)
    if (v == value) return text;
  // A value with no row, such as an out-of-range cast, gets the first row's name, so callers never
  // receive null; for kAnchors that is "UpperLeft".
  return table[0].second;
}

template <typename E, size_t N>
std::string Expected(const std::array<std::pair<E, const char*>, N>& table) {
  std::string s = "expected one of";
  // For kModes this builds "expected one of ScreenSpaceOverlay, WorldSpace".
  for (size_t i = 0; i < N; ++i) s += (i ? ", " : " ") + std::string(table[i].second);
  return s;
}

}  // namespace

std::optional<TextAnchor> TextAnchorFromName(std::string_view name) { return FromName(kAnchors, name); }
const char* TextAnchorName(TextAnchor anchor) { return ToName(kAnchors, anchor); }
std::optional<UiRenderMode> UiRenderModeFromName(std::string_view name) { return FromName(kModes, name); }
const char* UiRenderModeName(UiRenderMode mode) { return ToName(kModes, mode); }

Status ValueCodec<TextAnchor>::FromJson(const Json& j, TextAnchor& out, const ValueContext&) {
  // A value that is not a string ends up like an unknown name: both give the error that lists the
  // choices.
  auto v = j.is_string() ? TextAnchorFromName(j.get<std::string>()) : std::nullopt;
  if (!v) return Status::Fail(Expected(kAnchors));
  // Written only on success, so a failed read leaves the caller's value as it was.
  out = *v;
  return {};
}

Status ValueCodec<UiRenderMode>::FromJson(const Json& j, UiRenderMode& out, const ValueContext&) {
  auto v = j.is_string() ? UiRenderModeFromName(j.get<std::string>()) : std::nullopt;
  if (!v) return Status::Fail(Expected(kModes));
  out = *v;
  return {};
}

}  // namespace engine
