// EndScene: the ending scene's music and its way back to the menu.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

namespace game {

class EndScene : public engine::Behaviour {
 public:
  void Start() override;
  // Bound to the back-to-menu button: stops the ending music, clicks, loads the menu.
  void MainMenu();

  static void Reflect(engine::TypeBuilder<EndScene>& t);

 private:
  engine::Sequence PlayMusic();
};

}  // namespace game
