// MainMenu: the menu scene's music, help pages and the launch of the exam levels with the
// day's intro card, the intro sound and a fade.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ReflectFwd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class MainMenu : public engine::Behaviour {
 public:
  // The entries of levels 2, 3 and 4; child 0 of each is its launch button.
  std::vector<engine::Ref<engine::GameObject>> level;
  // Intro cards, index level - 1.
  std::vector<engine::Ref<engine::GameObject>> day;
  std::vector<engine::Ref<engine::GameObject>> helpPanels;
  engine::Ref<engine::GameObject> fadeOut;

  void Start() override;
  // A key or a click while a day's card shows skips the rest of it.
  void Update() override;

  void Level_1() { JumpGame(1); }
  // Days 2 and 3 ask the VantoAdScript beside the menu for the level advertisement; its
  // reward launches the day.
  void Level_2() { ShowLevelAd(2); }
  void Level_3() { ShowLevelAd(3); }
  void Level_4() { JumpGame(4); }
  void JumpGame(int levelNumber);
  void NextPanel();
  void PrevPanel();
  void CheckPanel();
  void SFX();
  void Quit();

  static void Reflect(engine::TypeBuilder<MainMenu>& t);

 private:
  void CheckSceneData() const;
  void ShowLevelAd(int levelNumber);
  engine::Sequence PlayMusic();
  engine::Sequence Launch(std::string sceneName);

  int currentPanel = 0;
  // The launches under way (each its own sequence) and the scene of the first, which loads
  // first unless skipped.
  std::vector<engine::SequenceHandle> launches_;
  std::string firstLaunch_;
  bool skipped_ = false;
  int64_t launchFrame_ = -1;
  // The delayed start of "BGM": a launch stops it, or it would start the music after the
  // launch and the sound manager would carry it into the exam.
  engine::SequenceHandle music_;
};

}  // namespace game
