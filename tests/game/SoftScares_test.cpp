// "Soften jump scares": the anomaly's sting and the approach come in capped and faded in, the
// caught picture fades in over 0.2 s; with the setting off all of it is as loud and as sudden as
// ever, and the sound entries themselves never change.
#include "ExamScene.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/PictureFadeIn.h"
#include "game/Settings.h"
#include "game/SoundManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gametest {
namespace {

using game::GameSettings;
using game::SettingsStore;
using game::Sound;
using game::SoundManager;

GameSettings Softened(bool on) {
  GameSettings s;
  s.softenScares = on;
  return s;
}

class SoftScaresTest : public ExamTest {
 protected:
  SoftScaresTest() { EXPECT_TRUE(SettingsStore::Apply(GameSettings{})); }
  ~SoftScaresTest() override { (void)SettingsStore::Apply(GameSettings{}); }
};

Sound Entry(const char* name) {
  Sound s;
  s.name = name;
  s.audioClip = "gt.other";
  s.volume = 0.9f;
  return s;
}

// Plays a sound by name in its next Update, as the game's components do.
class PlaysNext : public engine::Behaviour {
 public:
  std::string name;
  void Update() override {
    if (name.empty()) return;
    SoundManager::PlayInScene(name);
    name.clear();
  }
};

TEST_F(SoftScaresTest, TheStingAndTheApproachAreCappedAndFadedIn) {
  engine.RegisterScene("Sounds", [](engine::Scene&) {
    GameObject::Create("Audio")->AddComponent<SoundManager>().sounds = {Entry("Anomaly"), Entry("TowardsPlayer"), Entry("Glitch")};
    GameObject::Create("Player")->AddComponent<PlaysNext>();
  });
  ASSERT_TRUE(engine.LoadSceneNow("Sounds"));
  SoundManager& sounds = *SoundManager::instance;
  struct Case {
    bool soften;
    const char* name;
    float level;      // the source's volume
    float atStart;    // what the device is given in the frame of the Play
    float afterHalf;  // and 0.3 s later
  };
  for (const Case& c : {
           Case{true, "Anomaly", 0.45f, 0.0f, 0.225f},
           Case{true, "TowardsPlayer", 0.45f, 0.0f, 0.225f},
           Case{true, "Glitch", 0.9f, 0.9f, 0.9f},
           // Off again: the capped sounds are back at their own level.
           Case{false, "Anomaly", 0.9f, 0.9f, 0.9f},
           Case{false, "TowardsPlayer", 0.9f, 0.9f, 0.9f},
       }) {
    SCOPED_TRACE(std::string(c.name) + (c.soften ? " softened" : " as ever"));
    ASSERT_TRUE(SettingsStore::Apply(Softened(c.soften)));
    const Sound& entry =
        *std::find_if(sounds.sounds.begin(), sounds.sounds.end(), [&](const Sound& s) { return s.name == c.name; });
    // Played from inside a frame, as the game plays it.
    GameObject::Find("Player")->GetComponent<PlaysNext>()->name = c.name;
    engine.Frame();
    EXPECT_FLOAT_EQ(entry.source->volume, c.level);
    EXPECT_NEAR(audioDevice->Voice(entry.source->voice())->volume, c.atStart, 1e-4);
    engine.RunFrames(18);
    EXPECT_NEAR(audioDevice->Voice(entry.source->voice())->volume, c.afterHalf, 1e-4);
    engine.RunFrames(30);
    EXPECT_NEAR(audioDevice->Voice(entry.source->voice())->volume, c.level, 1e-4);
    EXPECT_FLOAT_EQ(entry.volume, 0.9f) << "the sound's own entry";
    sounds.Stop(c.name);
  }
}

TEST_F(SoftScaresTest, TheCaughtPictureFadesInOverAFifthOfASecondOnlyWhenSoftened) {
  for (bool soften : {true, false}) {
    SCOPED_TRACE(soften ? "softened" : "as ever");
    engine::TypeRegistry::Get().ResetStatics();
    ASSERT_TRUE(SettingsStore::Apply(Softened(soften)));
    LoadExam();
    Settle();
    // The picture and a part of it, both drawn.
    auto& picture = exam.caughtRight->AddComponent<engine::ui::Image>();
    GameObject* shout = GameObject::Create("Shout", &exam.caughtRight->transform());
    auto& text = shout->AddComponent<engine::ui::Text>();
    game::PlayerMode::isGameOver = true;
    engine.Frame();
    ASSERT_TRUE(exam.caughtRight->activeInHierarchy());
    std::vector<float> alphas;
    for (int frame = 0; frame <= 13; ++frame) {
      EXPECT_FLOAT_EQ(text.drawColor().a, picture.drawColor().a) << "the whole picture at once";
      alphas.push_back(picture.drawColor().a);
      engine.Frame();
    }
    if (soften) {
      EXPECT_EQ(alphas[0], 0.0f) << "transparent in the frame it is shown";
      EXPECT_NEAR(alphas[6], 0.5f, 1e-4);
      EXPECT_LT(alphas[11], 1.0f);
      EXPECT_EQ(alphas[12], 1.0f) << "whole once 0.2 s have passed";
      EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
    } else {
      for (float a : alphas) EXPECT_EQ(a, 1.0f);
    }
    // Shown again after a revive and a second loss, it comes in again.
    EXPECT_TRUE(engine::CallMethod(*exam.player, "ContinueGame"));
    engine.RunFrames(3);
    EXPECT_FALSE(exam.caughtRight->activeSelf());
    EXPECT_EQ(picture.drawColor().a, 1.0f);
    game::PlayerMode::isGameOver = true;
    engine.Frame();
    EXPECT_EQ(picture.drawColor().a, soften ? 0.0f : 1.0f);
  }
}

}  // namespace
}  // namespace gametest
