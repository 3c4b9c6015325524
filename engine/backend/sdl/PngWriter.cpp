// PngWriter: PNG encoding through stb_image_write (its one implementation lives here).
#include "engine/backend/sdl/PngWriter.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

// Checks that the pixel buffer matches the picture's stated size, then has stb encode it as RGBA
// into the named file; both failures come back as a Status naming the path.
Status PngWriter::Write(const std::string& path, const RgbaImage& image) {
  std::string error;
  // The encoder gets a bare pointer without a length, so a short buffer would be read past its
  // end; 2x2 needs exactly 16 bytes.
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    error = "cannot write '" + path + "': no picture to write";
    return Status::Fail(error);
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = "cannot write '" + path + "': the file could not be created or written";
    return Status::Fail(error);
  }
  return Status::Ok();
}

}  // namespace engine
