// LoginSceneScript: the login screen ("Login"). It initialises the host's account service with
// its own key and id each time it starts, registers the account watcher once per process, and
// logs the player in when the start button is pressed; a login opens the menu.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

#include <string>

namespace engine::ui {
class Button;
}

namespace game {

class LoginSceneScript : public engine::Behaviour {
 public:
  LoginSceneScript();

  // Found at start: the object named "StartButton".
  engine::Ref<engine::ui::Button> StartButton;
  // A login request waits for its answer.
  bool IsDoLogin = false;
  // The login screen's own key and developer id, from the host settings; never shown.
  const std::string appKey;
  const std::string cpId;

  void Start() override;
  void HandleIniSDKClick();
  void HandleLoginButtonClick();

  static void Reflect(engine::TypeBuilder<LoginSceneScript>& t);
};

}  // namespace game
