// MainMenu: a launch shows the day's card, plays "IntroDay", fades after 4 s and loads the
// level 1 s later; the sound manager carries the intro sound into the level.
#include "game/MainMenu.h"

#include "engine/app/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "game/SoundManager.h"
#include "game/advertising/VantoAdScript.h"

namespace game {

namespace {
constexpr int kLastPanel = 4;
}  // namespace

void MainMenu::Start() {
  // The host may have sent the game here from an exam, which had the pointer locked.
  engine::Input::SetLockState(engine::CursorLockMode::None);
  engine::Input::SetCursorVisible(true);
  music_ = StartSequence(PlayMusic());
  engine::Time::SetTimeScale(1);
  CheckSceneData();
  void (MainMenu::*launches[])() = {&MainMenu::Level_2, &MainMenu::Level_3, &MainMenu::Level_4};
  for (size_t i = 0; i < level.size() && i < 3; ++i) {
    if (!level[i]) continue;
    level[i]->SetActive(true);
    auto* button = engine::ui::Button::OnChild(level[i], 0);
    if (!button) {
      engine::Log::Error("MainMenu on '{}': level[{}]: '{}' has no button on its child 0", gameObject().path(), i,
                         level[i]->path());
      continue;
    }
    auto launch = launches[i];
    button->onClick.AddListener(*this, [this, launch] { (this->*launch)(); });
    // Days 2 and 3 carry a badge for their advertisement: shown only where one is asked for.
    if (i < 2)
      if (engine::Transform* badge = level[i]->transform().Find("Badge"))
        badge->gameObject().SetActive(!VantoAdScript::IsPCPlatform());
  }
}

// One line per missing entry now, rather than a launch or a page turn that silently does nothing.
void MainMenu::CheckSceneData() const {
  const std::string self = gameObject().path();
  auto check = [&](const std::vector<engine::Ref<engine::GameObject>>& list, const char* field, size_t expected) {
    if (list.size() < expected)
      engine::Log::Error("MainMenu on '{}': {} holds {} entries, needs {}", self, field, list.size(), expected);
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i]) Require(list[i], fmt::format("{}[{}]", field, i));  // the name is made only when missing
  };
  check(level, "level", 3);
  check(day, "day", 4);
  check(helpPanels, "helpPanels", 1);
  Require(fadeOut, "fadeOut");
}

engine::Sequence MainMenu::PlayMusic() {
  co_await engine::WaitForSeconds{0.25};
  SoundManager::PlayInScene("BGM");
}

void MainMenu::ShowLevelAd(int levelNumber) {
  if (auto* ads = GetComponent<VantoAdScript>())
    ads->ShowLevelAd(levelNumber);
  else
    engine::Log::Error("MainMenu on '{}': no VantoAdScript beside it; day {} needs its advertisement", gameObject().path(),
                       levelNumber);
}

void MainMenu::JumpGame(int levelNumber) {
  engine::Log::Info("qzt JumpGame {}", levelNumber);
  if (levelNumber < 1 || levelNumber > 4) {
    engine::Log::Error("MainMenu on '{}': there is no day {} to launch", gameObject().path(), levelNumber);
    return;
  }
  SFX();
  std::string sceneName = "Level_" + std::to_string(levelNumber);
  size_t card = static_cast<size_t>(levelNumber - 1);
  if (card < day.size() && day[card]) day[card]->SetActive(true);
  StopSequence(music_);
  if (auto* s = SoundManager::InScene()) {
    s->Stop("BGM");
    s->Play("IntroDay");
  }
  // A second launch runs its own sequence; whichever ends first loads its level.
  if (launches_.empty()) firstLaunch_ = sceneName;
  launches_.push_back(StartSequence(Launch(std::move(sceneName))));
  // The press that launched must not also skip the card.
  launchFrame_ = engine::Time::frameCount;
}

engine::Sequence MainMenu::Launch(std::string sceneName) {
  co_await engine::WaitForSeconds{4.0};
  if (fadeOut) fadeOut->SetActive(true);
  co_await engine::WaitForSeconds{1.0};
  engine::SceneManager::LoadScene(sceneName);
}

void MainMenu::Update() {
  if (launches_.empty() || skipped_ || engine::Time::frameCount == launchFrame_) return;
  if (!engine::Input::anyKeyDown()) return;
  // The rest of the card is skipped: the fade, and the level of the first launch at once. The
  // press does nothing else (the card covers the menu), and "IntroDay" plays on into the level.
  skipped_ = true;
  for (engine::SequenceHandle& launch : launches_) StopSequence(launch);
  if (fadeOut) fadeOut->SetActive(true);
  engine::SceneManager::LoadScene(firstLaunch_);
}

void MainMenu::NextPanel() {
  if (currentPanel < kLastPanel) {
    ++currentPanel;
    CheckPanel();
  }
}

void MainMenu::PrevPanel() {
  if (currentPanel > 0) {
    --currentPanel;
    CheckPanel();
  }
}

void MainMenu::CheckPanel() {
  for (size_t i = 0; i < helpPanels.size(); ++i)
    if (helpPanels[i]) helpPanels[i]->SetActive(static_cast<int>(i) == currentPanel);
}

void MainMenu::SFX() { SoundManager::PlayInScene("Key"); }

void MainMenu::Quit() { engine::Application::Quit(); }

void MainMenu::Reflect(engine::TypeBuilder<MainMenu>& t) {
  t.Field("level", &MainMenu::level)
      .Field("day", &MainMenu::day)
      .Field("helpPanels", &MainMenu::helpPanels)
      .Field("fadeOut", &MainMenu::fadeOut)
      .Private("currentPanel", &MainMenu::currentPanel)
      .Method("Level_1", &MainMenu::Level_1)
      .Method("Level_2", &MainMenu::Level_2)
      .Method("Level_3", &MainMenu::Level_3)
      .Method("Level_4", &MainMenu::Level_4)
      .Method("NextPanel", &MainMenu::NextPanel)
      .Method("PrevPanel", &MainMenu::PrevPanel)
      .Method("CheckPanel", &MainMenu::CheckPanel)
      .Method("SFX", &MainMenu::SFX)
      .Method("Quit", &MainMenu::Quit);
}

}  // namespace game
