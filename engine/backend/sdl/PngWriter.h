// PngWriter: writes an RgbaImage as a PNG file (screenshots).
#pragma once

#include "engine/render/RgbaImage.h"

#include <string>

namespace engine {

class PngWriter {
 public:
  static bool Write(const std::string& path, const RgbaImage& image, std::string& error);
};

}  // namespace engine
