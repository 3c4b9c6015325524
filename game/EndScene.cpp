// EndScene: "End" starts a quarter second after the scene does, on game time.
#include "game/EndScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeBuilder.h"
#include "game/SoundManager.h"

namespace game {

void EndScene::Start() {
  // Free the pointer for the button back to the menu, whatever the exam left.
  engine::Input::SetLockState(engine::CursorLockMode::None);
  engine::Input::SetCursorVisible(true);
  StartSequence(PlayMusic());
  engine::Time::SetTimeScale(1);
}

engine::Sequence EndScene::PlayMusic() {
  co_await engine::WaitForSeconds{0.25};
  SoundManager::PlayInScene("End");
}

void EndScene::MainMenu() {
  if (auto* sounds = SoundManager::InScene()) {
    sounds->Stop("End");
    sounds->Play("Key");
  }
  engine::SceneManager::LoadScene("0_Menu");
}

void EndScene::Reflect(engine::TypeBuilder<EndScene>& t) { t.Method("MainMenu", &EndScene::MainMenu); }

}  // namespace game
