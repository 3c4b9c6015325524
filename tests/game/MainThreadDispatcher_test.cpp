// The main-thread dispatcher: posts from many threads run on the frame thread, all of them and in
// each thread's order; what an action posts runs in the same tick; a post that meets a drain
// waits for the next one; the queue outlives scenes; a second dispatcher gives way; a failing
// action leaves the rest for the next tick; work on a target that is gone does nothing.
#include "GameFixture.h"

#include "game/MainThreadDispatcher.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace gametest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using game::MainThreadDispatcher;

class DispatcherTest : public GameTest {
 protected:
  DispatcherTest() {
    MainThreadDispatcher::Clear();
    engine.RegisterScene("One", [](engine::Scene&) { GameObject::Create("Dispatcher")->AddComponent<MainThreadDispatcher>(); });
    engine.RegisterScene("Two", [](engine::Scene&) {
      GameObject::Create("First")->AddComponent<MainThreadDispatcher>();
      GameObject::Create("Second")->AddComponent<MainThreadDispatcher>();
    });
    engine.RegisterScene("None", [](engine::Scene&) { GameObject::Create("Nothing"); });
  }
  ~DispatcherTest() override { MainThreadDispatcher::Clear(); }

  void Load(const std::string& name) {
    ASSERT_TRUE(engine.LoadSceneNow(name)) << engine.lastLoadError();
    engine.Frame();  // the first tick
  }
};

TEST_F(DispatcherTest, SixteenThreadsPostingAHundredThousandEachLoseNothingAndKeepTheirOrder) {
  Load("One");
  constexpr int kThreads = 16;
  constexpr int kPosts = 100000;
  // Written only by the actions, which run on the frame thread.
  std::vector<std::vector<int>> seen(kThreads);
  const std::thread::id frameThread = std::this_thread::get_id();
  std::atomic<int> offThread{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> posters;
  posters.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i)
        MainThreadDispatcher::RunOnMainThread([&, t, i] {
          if (std::this_thread::get_id() != frameThread) ++offThread;
          seen[t].push_back(i);
        });
      ++finished;
    });
  // Frames go on while they post, as they would in play.
  while (finished < kThreads) engine.Frame();
  for (auto& p : posters) p.join();
  engine.Frame();
  EXPECT_EQ(MainThreadDispatcher::pending(), 0u);
  EXPECT_EQ(offThread, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts)) << "thread " << t;
    for (int i = 0; i < kPosts; ++i)
      if (seen[t][i] != i) {
        ADD_FAILURE() << "thread " << t << ": post " << i << " ran as " << seen[t][i];
        break;
      }
  }
}

TEST_F(DispatcherTest, AnActionThatPostsRunsItsPostInTheSameTickAfterWhatWasQueued) {
  Load("One");
  std::vector<std::string> order;
  MainThreadDispatcher::RunOnMainThread([&] {
    order.push_back("a");
    MainThreadDispatcher::RunOnMainThread([&] { order.push_back("a's post"); });
  });
  MainThreadDispatcher::RunOnMainThread([&] { order.push_back("b"); });
  engine.Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a's post"}));
  EXPECT_EQ(MainThreadDispatcher::pending(), 0u);
}

TEST_F(DispatcherTest, APostFromAnotherThreadDuringADrainRunsAtTheNextTick) {
  Load("One");
  std::atomic<bool> ranLate{false};
  std::thread poster;
  MainThreadDispatcher::RunOnMainThread([&] {
    // The drain holds the lock: this post can only land once the drain is over.
    poster = std::thread([&] { MainThreadDispatcher::RunOnMainThread([&] { ranLate = true; }); });
  });
  engine.Frame();
  poster.join();
  EXPECT_FALSE(ranLate) << "it ran in the drain it met";
  EXPECT_EQ(MainThreadDispatcher::pending(), 1u);
  engine.Frame();
  EXPECT_TRUE(ranLate);
}

TEST_F(DispatcherTest, TheTickRunsWhileGameTimeIsStopped) {
  Load("One");
  engine::Time::SetTimeScale(0);
  bool ran = false;
  MainThreadDispatcher::RunOnMainThread([&] {
    ran = true;
    engine::Time::SetTimeScale(1);
  });
  engine.Frame();
  EXPECT_TRUE(ran);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
}

TEST_F(DispatcherTest, ASecondDispatcherDestroysItsObjectAndTheFirstGetsEveryAction) {
  Load("Two");
  EXPECT_EQ(GameObject::Find("Second"), nullptr);
  ASSERT_NE(GameObject::Find("First"), nullptr);
  EXPECT_EQ(MainThreadDispatcher::live(), GameObject::Find("First")->GetComponent<MainThreadDispatcher>());
  int runs = 0;
  MainThreadDispatcher::RunOnMainThread([&] { ++runs; });
  engine.Frame();
  EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, TheQueueOutlivesScenesAndTheNextDispatcherRunsWhatWasPostedBetween) {
  Load("One");
  Load("None");
  EXPECT_EQ(MainThreadDispatcher::live(), nullptr) << "a freed dispatcher is no longer live";
  int runs = 0;
  MainThreadDispatcher::RunOnMainThread([&] { ++runs; });
  engine.RunFrames(3);
  EXPECT_EQ(runs, 0) << "no dispatcher, no tick";
  EXPECT_EQ(MainThreadDispatcher::pending(), 1u);
  Load("One");
  EXPECT_EQ(runs, 1) << "the new scene's dispatcher ran it at its first tick";
  EXPECT_EQ(MainThreadDispatcher::live(), GameObject::Find("Dispatcher")->GetComponent<MainThreadDispatcher>());
}

TEST_F(DispatcherTest, AFailingActionEndsTheTickAndTheRestRunFromTheNextOne) {
  Load("One");
  std::vector<int> ran;
  LogCapture log;
  MainThreadDispatcher::RunOnMainThread([&] { ran.push_back(1); });
  MainThreadDispatcher::RunOnMainThread([] { throw std::runtime_error("no such answer"); });
  MainThreadDispatcher::RunOnMainThread([&] { ran.push_back(3); });
  engine.Frame();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no such answer"));
  engine.Frame();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(DispatcherTest, WorkOnATargetThatIsGoneLogsOneErrorAndDoesNothing) {
  Load("One");
  GameObject* doomed = GameObject::Create("Doomed");
  engine::Ref<GameObject> target(doomed);
  int runs = 0;
  MainThreadDispatcher::RunOnMainThread(target, "the test's reward", [&](GameObject&) { ++runs; });
  GameObject::Destroy(doomed);
  engine.Frame();  // the post runs before the object is freed at the end of this frame
  EXPECT_EQ(runs, 1) << "until it is freed, a destroyed object still answers";
  MainThreadDispatcher::RunOnMainThread(target, "the test's reward", [&](GameObject&) { ++runs; });
  LogCapture log;
  engine.Frame();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the test's reward"));
}

}  // namespace
}  // namespace gametest
