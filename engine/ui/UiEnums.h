// Names of the interface's enumerations as scene files and the console write them
// ("MiddleCenter", "WorldSpace"); their value codecs are in UiCodecs.h.
#pragma once

#include "engine/ui/UiDrawList.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

[[nodiscard]] std::optional<TextAnchor> TextAnchorFromName(std::string_view name);
const char* TextAnchorName(TextAnchor anchor);
[[nodiscard]] std::optional<UiRenderMode> UiRenderModeFromName(std::string_view name);
const char* UiRenderModeName(UiRenderMode mode);

}  // namespace engine
