// Screen: the size of the window (or of the headless frame) in pixels.
#pragma once

namespace engine {

class Screen {
 public:
  static inline int width = 1920;
  static inline int height = 1080;
  static inline bool fullScreen = false;
  static inline bool hasFocus = true;
};

}  // namespace engine
