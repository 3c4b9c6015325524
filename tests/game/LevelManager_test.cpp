// The level record: one holder per process, starting at level 1 and only ever raised.
#include "GameFixture.h"

#include "game/LevelManager.h"

namespace gametest {
namespace {

using game::LevelManager;

// Checks that unlocking a level raises the stored record only when the new level is higher, and
// that the one holder and its record last through scene loads.
class LevelManagerTest : public GameTest {};

TEST_F(LevelManagerTest, UnLockLevelOnlyEverRaisesTheRecord) {
  struct Case {
    const char* name;
    std::vector<int> levels;
    int record;
  };
  const Case cases[] = {
      {"none", {}, 1},
      {"3 then 2", {3, 2}, 3},
      {"below 1", {0}, 1},
      {"negative", {-4}, 1},
      {"the same level", {1}, 1},
      {"step by step", {2, 3, 4}, 4},
      {"4 then 3 then 4", {4, 3, 4}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row has to start from level 1 again; without the reset, the 3 left by "3 then 2" would
    // still stand when "below 1" expects 1.
    engine::TypeRegistry::Get().ResetStatics();
    for (int level : c.levels) LevelManager::instance().UnLockLevel(level);
    EXPECT_EQ(LevelManager::instance().GetCurLevel(), c.record);
  }
}

TEST_F(LevelManagerTest, TheHolderIsMadeOnceAndOutlivesTheScenes) {
  LevelManager& holder = LevelManager::instance();
  holder.UnLockLevel(3);
  engine.RegisterScene("0_Menu", [](engine::Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("0_Menu")) << engine.lastLoadError();
  // Loads the menu over itself, so the holder made before the first load has to last through a
  // second one.
  engine.RequestSceneLoad("0_Menu");
  engine.Frame();
  EXPECT_EQ(&LevelManager::instance(), &holder);
  EXPECT_EQ(GetStatic("LevelManager", "curLevel"), 3) << "the console reads the same record";
}

}  // namespace
}  // namespace gametest
