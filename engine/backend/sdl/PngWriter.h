// PngWriter: writes an RgbaImage as a PNG file (screenshots).
#pragma once

#include "engine/core/Status.h"
#include "engine/render/RgbaImage.h"

#include <string>

namespace engine {

class PngWriter {
 public:
  [[nodiscard]] static Status Write(const std::string& path, const RgbaImage& image);
};

}  // namespace engine
