// Long random play over every shipped scene: a seeded stream of what a player's hands can do
// (keys, pointer, wheel, mouse buttons, clicks on the scene's buttons, scene changes, uneven
// frame steps), with the engine's invariants checked after every frame. The frame count comes
// from CRIBSHEET_RANDOM_PLAY_FRAMES (CI plays a long game under the sanitizers); it is shared
// among a few games of their own seeds, which CTest runs side by side.
#include "GameFixture.h"
#include "SettingsFolder.h"

#include "engine/app/Application.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/PlayerMode.h"
#include "game/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::KeyCode;

const char* const kScenes[] = {"0_Menu", "Level_1", "Level_2", "Level_3", "Level_4", "Level_End"};
// The one error line the game logs by design.
const char* const kAllowedError = "没有 teachercontrl";

int FramesToPlay() {
  const char* v = std::getenv("CRIBSHEET_RANDOM_PLAY_FRAMES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 20000;
}

constexpr int kGames = 8;

class RandomPlayTest : public GameTest, public ::testing::WithParamInterface<int> {
 protected:
  // The settings panel is played too: its saves go to a folder of this game's own, not to the
  // config folder that the other tests read.
  RandomPlayTest() { engine::SceneLoader::Install(engine); }
  SettingsFolder settings{"random_play_" + std::to_string(GetParam())};

  // The buttons a player could press now: on active objects, enabled.
  std::vector<engine::GameObject*> Buttons() {
    std::vector<engine::GameObject*> out;
    for (auto* b : engine::GameObject::FindObjectsOfType<engine::ui::Button>())
      if (b->isActiveAndEnabled()) out.push_back(&b->gameObject());
    return out;
  }

  // What one frame of a player's input is, drawn from `rng`.
  void Act(std::mt19937& rng) {
    static const KeyCode keys[] = {KeyCode::E,      KeyCode::Space,  KeyCode::Escape, KeyCode::F2,     KeyCode::F3,
                                   KeyCode::Q,      KeyCode::W,      KeyCode::A,      KeyCode::S,      KeyCode::D,
                                   KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Return};
    std::uniform_int_distribution<int> percent(0, 999);
    const int roll = percent(rng);
    if (roll < 300) {
      const KeyCode key = keys[std::uniform_int_distribution<size_t>(0, std::size(keys) - 1)(rng)];
      engine::Input::QueueKey(key, std::bernoulli_distribution(0.6)(rng));
    } else if (roll < 450) {
      engine::Input::QueueMouseMotion(std::uniform_real_distribution<float>(-400, 400)(rng),
                                      std::uniform_real_distribution<float>(-100, 100)(rng));
    } else if (roll < 500) {
      engine::Input::QueueScroll(std::uniform_real_distribution<float>(-5, 5)(rng));
    } else if (roll < 560) {
      engine::Input::QueueMouseButton(std::uniform_int_distribution<int>(0, 2)(rng), std::bernoulli_distribution(0.5)(rng));
    } else if (roll < 600) {
      const auto buttons = Buttons();
      if (!buttons.empty()) {
        // A locked pointer may refuse the click, as it would refuse a player's: that is fine.
        (void)engine.GetSystem<engine::UiSystem>().ClickButton(
            *buttons[std::uniform_int_distribution<size_t>(0, buttons.size() - 1)(rng)]);
      }
    } else if (roll < 601) {
      engine.RequestSceneLoad(kScenes[std::uniform_int_distribution<size_t>(0, std::size(kScenes) - 1)(rng)]);
    }
  }

  // The engine's invariants after a frame; false (with failures added) when one broke.
  bool Check(const engine::LogCapture& log, int frame) {
    bool ok = true;
    for (const auto& line : log.lines())
      if (line.level == engine::LogLevel::Error && line.text.find(kAllowedError) == std::string::npos) {
        ADD_FAILURE() << "frame " << frame << ": " << line.text;
        ok = false;
      }
    const float scale = engine::Time::GetTimeScale();
    if (!(scale >= 0.0f && scale <= 1.0f)) {
      ADD_FAILURE() << "frame " << frame << ": time scale " << scale;
      ok = false;
    }
    engine::Scene* scene = engine.activeScene();
    if (!scene || scene->roots().empty()) {
      ADD_FAILURE() << "frame " << frame << ": no scene, or a scene without objects";
      ok = false;
    } else {
      // Every root and its subtree can be walked and named.
      size_t named = 0;
      for (engine::GameObject* root : scene->roots())
        root->ForEachInSubtree([&](engine::GameObject& o) { named += o.path().empty() ? 0 : 1; });
      if (named == 0) ok = false;
    }
    return ok;
  }
};

TEST_P(RandomPlayTest, EveryShippedSceneSurvivesLongRandomPlay) {
  const int frames = (FramesToPlay() + kGames - 1) / kGames;
  std::mt19937 rng(20261224 + static_cast<unsigned>(GetParam()));
  std::uniform_real_distribution<double> step(std::log(0.0001), std::log(0.5));
  int episodes = 1;
  std::map<std::string, int> framesIn;
  int lostFrames = 0, wonFrames = 0;
  ASSERT_TRUE(engine.LoadSceneNow(kScenes[0])) << engine.lastLoadError();
  for (int frame = 0; frame < frames; ++frame) {
    engine::LogCapture log;
    Act(rng);
    engine.SetFixedStep(std::exp(step(rng)));
    engine.Frame();
    ASSERT_TRUE(Check(log, frame)) << "episode " << episodes;
    ++framesIn[engine.activeScene()->name()];
    if (game::PlayerMode::isGameOver) ++lostFrames;
    if (game::PlayerMode::winCondition) ++wonFrames;
    if (engine::Application::quitRequested()) {
      // The player quit: a new episode from a fresh start.
      engine::Application::ClearQuitRequest();
      engine::TypeRegistry::Get().ResetStatics();
      ASSERT_TRUE(engine.LoadSceneNow(kScenes[std::uniform_int_distribution<size_t>(0, std::size(kScenes) - 1)(rng)]));
      ++episodes;
    }
  }
  RecordProperty("episodes", episodes);
  for (auto& [name, n] : framesIn) std::printf("%s %d\n", name.c_str(), n);
  std::printf("episodes %d lost %d won %d\n", episodes, lostFrames, wonFrames);
}

INSTANTIATE_TEST_SUITE_P(Games, RandomPlayTest, ::testing::Range(0, kGames));

}  // namespace
}  // namespace gametest
