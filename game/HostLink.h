// HostLink: the game's link with the host platform's account service, on "MainMenu" and on
// "NearTeacher". When its scene starts it initialises the service once per process, then logs
// the player in and asks for the storage permissions; HandleExitGame leaves the game through
// the host's exit dialog.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

#include <atomic>
#include <string>

namespace game {

class HostLink : public engine::Behaviour {
 public:
  HostLink();

  // From the host settings; never shown.
  const std::string appKey;
  const std::string cpId;
  // The service reported a successful initialisation in this process.
  static inline std::atomic<bool> isInit{false};
  // A login request of this component waits for its answer.
  bool IsDoLogin = false;

  void Start() override;

  void HandleIniSDKClick();
  void LoginAIP();
  void ApplyStoragePermission();
  // Shows the host's exit dialog; a confirmation flushes the preferences and ends the game.
  void HandleExitGame();

  static void Reflect(engine::TypeBuilder<HostLink>& t);
};

// The two runtime permissions the game asks the host for.
inline constexpr const char* kReadStorage = "android.permission.READ_EXTERNAL_STORAGE";
inline constexpr const char* kWriteStorage = "android.permission.WRITE_EXTERNAL_STORAGE";
// Both, in one request, unless both are granted already.
void RequestStoragePermissions();

}  // namespace game
