// EndScene: "End" starts a quarter second after the scene does, on game time.
#include "game/EndScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/SoundManager.h"

namespace game {

namespace {
void WithSounds(void (SoundManager::*op)(const std::string&), const std::string& name) {
  if (auto* sounds = engine::GameObject::FindObjectOfType<SoundManager>()) (sounds->*op)(name);
}
}  // namespace

void EndScene::Start() {
  StartSequence(PlayMusic());
  engine::Time::SetTimeScale(1);
}

engine::Sequence EndScene::PlayMusic() {
  co_await engine::WaitForSeconds{0.25};
  WithSounds(&SoundManager::Play, "End");
}

void EndScene::MainMenu() {
  WithSounds(&SoundManager::Stop, "End");
  WithSounds(&SoundManager::Play, "Key");
  engine::SceneManager::LoadScene("0_Menu");
}

void EndScene::Reflect(engine::TypeBuilder<EndScene>& t) { t.Method("MainMenu", &EndScene::MainMenu); }

}  // namespace game
