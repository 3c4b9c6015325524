// Application: what the game asks of the program around it: quitting, which platform it runs
// on and where it may keep files. The window backend is the engine's (Engine::platform).
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Application {
 public:
  // Asks the frame loop to end after the current frame.
  static void Quit();
  static bool quitRequested();
  static void ClearQuitRequest();

  // "Linux", "Windows", "OSX" or "Android": the platform this build runs on, unless a test
  // pretends otherwise with SetPlatformOverride.
  static std::string platform();
  // True on a desktop player (Linux, Windows, macOS), false on a phone.
  static bool isDesktop();
  // There is no development editor in this engine; kept so that game code can ask.
  static bool isEditor() { return false; }
  // An empty name restores the real platform.
  static void SetPlatformOverride(std::string name);

  static std::string version();

  // The folder for the game's files: $CRIBSHEET_DATA_DIR, else $XDG_DATA_HOME/cribsheet, else
  // ~/.local/share/cribsheet. Created on first use; a folder that cannot be made is logged.
  static std::string persistentDataPath();
  // The folder for the player's settings and preferences: the one set with SetConfigPath
  // (--config DIR), else $CRIBSHEET_CONFIG_DIR, else $XDG_CONFIG_HOME/cribsheet, else
  // ~/.config/cribsheet. Created on first use; a folder that cannot be made is logged.
  static std::string configPath();
  // An empty folder goes back to the environment or the default.
  static void SetConfigPath(std::string dir);
};

}  // namespace engine
