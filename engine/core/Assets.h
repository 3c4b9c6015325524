// Assets: where the game's data lives (scenes/, prefabs/, sounds/, settings/ below one folder):
// the folder set here, else $CRIBSHEET_ASSETS, else the installed game's own
// (<prefix>/share/cribsheet/assets beside <prefix>/bin/cribsheet), else the folder the build was
// made from.
#pragma once

#include <string>

namespace engine {

class Assets {
 public:
  // An empty root goes back to the environment or the default.
  static void SetRoot(std::string root);
  static std::string Root();
};

}  // namespace engine
