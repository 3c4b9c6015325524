// Timed sequences and delayed calls: when they start, resume, freeze and end.
#include "engine/core/EaseToward.h"
#include "engine/scene/TypeBuilder.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::NextFrame;
using engine::Sequence;
using engine::SequenceHandle;
using engine::Time;
using engine::WaitForSeconds;

namespace {

// Component whose sequences leave frame numbers in marks, so a test can check in which frame a
// step ran and not only that it ran.
class Runner : public engine::Behaviour {
 public:
  std::vector<int64_t> marks;  // frame numbers at which the sequence reached a mark
  bool finished = false;
  // Counter that Forever hands to its Witness; null counts nothing. Set it before Forever starts,
  // and keep the int alive until the coroutine frame is freed, since the destructor writes through
  // it.
  int* destroyedLocals = nullptr;

  // Marks the frame it starts in and the frame it resumes in, so the difference of the two marks
  // is the length of the wait in frames.
  Sequence WaitSeconds(double s) {
    marks.push_back(Time::frameCount);
    co_await WaitForSeconds{s};
    marks.push_back(Time::frameCount);
    finished = true;
  }
  // Marks n frames, the starting one included, and finishes one frame after the last mark because
  // a wait follows each of them. With n = 3, started in frame 0, it marks 0, 1 and 2 and finishes
  // in frame 3.
  Sequence EveryFrame(int n) {
    for (int i = 0; i < n; ++i) {
      marks.push_back(Time::frameCount);
      co_await NextFrame{};
    }
    finished = true;
  }
  // A local whose destructor tells whether the coroutine frame was freed.
  struct Witness {
    int* counter;
    ~Witness() {
      if (counter) ++*counter;
    }
  };
  // The loop has no exit, so the Witness is destroyed only when the suspended coroutine is
  // destroyed from outside.
  Sequence Forever() {
    Witness w{destroyedLocals};
    for (;;) co_await NextFrame{};
  }
  // Takes a pointer because the handle does not exist yet when the coroutine is created. The first
  // wait is needed: the first step runs inside StartSequence, before the caller has stored the
  // returned handle in *self.
  Sequence StopsItself(SequenceHandle* self) {
    co_await NextFrame{};
    StopSequence(*self);
    marks.push_back(Time::frameCount);  // runs on to the next wait, then ends
    co_await NextFrame{};
    // No frame has the number -1, so a stopped sequence that was resumed after all would show up
    // in marks.
    marks.push_back(-1);
  }
  void Ping() { marks.push_back(Time::frameCount); }
  // Gives Ping the name under which the Invoke tests ask for it.
  static void Reflect(engine::TypeBuilder<Runner>& t) { t.Method("Ping", &Runner::Ping); }
};

class SequenceTest : public testsupport::EngineTest {
 protected:
  SequenceTest() {
    engine::TypeRegistry::Get().Register<Runner, engine::Behaviour>("TestRunner");
    engine.RegisterScene("S", [](engine::Scene&) {});
    // EXPECT rather than ASSERT, because the fatal assertions return from the function and cannot
    // be used in a constructor.
    EXPECT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
    object = GameObject::Create("Runner");
    runner = &object->AddComponent<Runner>();
  }
  // Neither pointer owns anything. Both dangle once a test has destroyed the object and run a
  // frame.
  GameObject* object = nullptr;
  Runner* runner = nullptr;
};

TEST_F(SequenceTest, FirstStepRunsInsideStartSequence) {
  runner->StartSequence(runner->EveryFrame(3));
  ASSERT_EQ(runner->marks.size(), 1u);
  EXPECT_EQ(runner->marks[0], Time::frameCount);
  engine.RunFrames(3);
  EXPECT_TRUE(runner->finished);
  EXPECT_EQ(runner->marks, (std::vector<int64_t>{0, 1, 2}));
}

// 0.5 s at a step of 1/60 s is 30 frames, and 0.2 s at 0.02 s is 10. The sum of steps may not slip
// by a frame through rounding. A wait of zero still takes one frame.
TEST_F(SequenceTest, HalfSecondWaitResumesInExactlyTheThirtiethFrame) {
  struct Case {
    double step;
    double wait;
    int64_t resumeFrame;
  };
  for (const Case c : {Case{1.0 / 60.0, 0.5, 30}, Case{1.0 / 30.0, 0.5, 15}, Case{0.02, 0.2, 10}, Case{1.0 / 60.0, 0.0, 1}}) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " wait " << c.wait);
    engine.SetFixedStep(c.step);
    runner->marks.clear();
    int64_t start = Time::frameCount;
    runner->StartSequence(runner->WaitSeconds(c.wait));
    // The limit of 40 frames turns a wait that never ends into a failed size check instead of a
    // hang.
    for (int i = 0; i < 40 && runner->marks.size() < 2; ++i) engine.Frame();
    ASSERT_EQ(runner->marks.size(), 2u);
    // The frame count runs on from case to case, so the resume frame is measured from this case's
    // start.
    EXPECT_EQ(runner->marks[1] - start, c.resumeFrame);
  }
}

// The eased approach sets a value in the frame it starts and in each frame after while the share
// is short of 1, and its closing step runs in the frame after the value landed.
TEST_F(SequenceTest, EaseTowardSetsEveryFrameUntilTheShareReachesOneThenClosesAFrameLater) {
  struct Case {
    float perFrame;
    std::vector<float> values;  // one per frame, the starting frame first
  };
  // The share is not clamped: at 0.375 per frame it goes 0.375, 0.75, 1.125, and the last value is
  // 11.25, past the target of 10. These fractions are exact in binary, which allows comparing the
  // floats for equality.
  for (const Case& c : {Case{0.25f, {2.5f, 5.0f, 7.5f, 10.0f}}, Case{0.375f, {3.75f, 7.5f, 11.25f}}, Case{1.5f, {15.0f}}}) {
    SCOPED_TRACE(c.perFrame);
    std::vector<float> set;
    int64_t closedAt = -1;
    const int64_t start = Time::frameCount;
    runner->StartSequence(engine::EaseToward(
        0.0f, 10.0f, [&] { return c.perFrame; }, [](float a, float b, float t) { return a + t * (b - a); },
        [&](float v) { set.push_back(v); }, [&] { closedAt = Time::frameCount; }));
    // Six frames outlast the longest case, which closes after four, so the sequence has ended
    // before the locals its lambdas capture by reference go out of scope.
    engine.RunFrames(6);
    EXPECT_EQ(set, c.values);
    EXPECT_EQ(closedAt - start, static_cast<int64_t>(c.values.size()));
  }
}

TEST_F(SequenceTest, TimeScaleZeroFreezesSecondWaitsButNotFrameWaits) {
  auto* other = &GameObject::Create("Other")->AddComponent<Runner>();
  runner->StartSequence(runner->WaitSeconds(0.1));
  other->StartSequence(other->EveryFrame(5));
  Time::SetTimeScale(0.0f);
  engine.RunFrames(100);
  EXPECT_FALSE(runner->finished);
  EXPECT_TRUE(other->finished);
  Time::SetTimeScale(1.0f);
  // The frozen frames counted for nothing, so the whole 0.1 s is still to run: six frames of 1/60
  // s.
  engine.RunFrames(6);
  EXPECT_TRUE(runner->finished);
}

TEST_F(SequenceTest, ZeroWaitNeverResumesAtTimeScaleZero) {
  Time::SetTimeScale(0.0f);
  runner->StartSequence(runner->WaitSeconds(0.0));
  engine.RunFrames(10);
  EXPECT_FALSE(runner->finished);
}

TEST_F(SequenceTest, DeactivationEndsSequencesForGoodAndFreesTheirFrames) {
  int freed = 0;
  runner->destroyedLocals = &freed;
  SequenceHandle h = runner->StartSequence(runner->Forever());
  runner->StartSequence(runner->EveryFrame(100));
  engine.Frame();
  object->SetActive(false);
  // Checked without running another frame: the coroutine is freed inside SetActive itself.
  EXPECT_EQ(freed, 1);
  EXPECT_FALSE(engine.scheduler().IsRunning(h));
  object->SetActive(true);
  size_t marks = runner->marks.size();
  engine.RunFrames(5);
  EXPECT_EQ(runner->marks.size(), marks);
  // The handle field is left as it is, and stopping through it is harmless.
  runner->StopSequence(h);
}

TEST_F(SequenceTest, StaleAndEmptyHandlesAreHarmless) {
  SequenceHandle done = runner->StartSequence(runner->EveryFrame(1));
  engine.RunFrames(2);
  SequenceHandle live = runner->StartSequence(runner->EveryFrame(10));
  // The finished sequence's handle must not match the one started after it, or this call would
  // stop the live sequence.
  runner->StopSequence(done);
  runner->StopSequence(SequenceHandle{});
  runner->StopSequence(SequenceHandle{987654});
  EXPECT_TRUE(engine.scheduler().IsRunning(live));
}

TEST_F(SequenceTest, StopAllEndsOnlyThisComponentsSequences) {
  auto* other = &GameObject::Create("Other")->AddComponent<Runner>();
  runner->StartSequence(runner->EveryFrame(10));
  runner->StartSequence(runner->WaitSeconds(1.0));
  SequenceHandle kept = other->StartSequence(other->EveryFrame(10));
  runner->StopAllSequences();
  EXPECT_EQ(engine.scheduler().runningCount(), 1u);
  EXPECT_TRUE(engine.scheduler().IsRunning(kept));
}

TEST_F(SequenceTest, SequenceThatStopsItselfRunsToItsNextWaitThenEnds) {
  SequenceHandle self{};
  self = runner->StartSequence(runner->StopsItself(&self));
  engine.RunFrames(4);
  EXPECT_EQ(runner->marks, (std::vector<int64_t>{1}));
  EXPECT_FALSE(engine.scheduler().IsRunning(self));
}

TEST_F(SequenceTest, DestroyingTheObjectFreesItsCoroutineFrames) {
  int freed = 0;
  runner->destroyedLocals = &freed;
  runner->StartSequence(runner->Forever());
  GameObject::Destroy(object);
  engine.Frame();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(engine.scheduler().runningCount(), 0u);
}

TEST_F(SequenceTest, SequencesResumeInStartOrder) {
  std::vector<std::string> order;
  struct Tagged : engine::Behaviour {
    std::vector<std::string>* out = nullptr;
    // The tag is taken by value so that the coroutine frame holds its own copy. A reference to the
    // caller's temporary string would dangle after the wait.
    Sequence Note(std::string tag) {
      co_await NextFrame{};
      out->push_back(tag);
    }
  };
  auto& a = GameObject::Create("A")->AddComponent<Tagged>();
  auto& b = GameObject::Create("B")->AddComponent<Tagged>();
  a.out = b.out = &order;
  // b starts first although a was created first, and its two sequences enclose a's, so neither
  // creation order nor grouping by component would give the expected result.
  b.StartSequence(b.Note("b1"));
  a.StartSequence(a.Note("a1"));
  b.StartSequence(b.Note("b2"));
  engine.Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"b1", "a1", "b2"}));
}

TEST_F(SequenceTest, StartingOnAnInactiveObjectRunsNothing) {
  engine::LogCapture log;
  object->SetActive(false);
  SequenceHandle h = runner->StartSequence(runner->EveryFrame(3));
  EXPECT_FALSE(h);
  // Calling EveryFrame only creates the coroutine; its body waits for StartSequence to run it,
  // which is why not even the first mark appears.
  EXPECT_TRUE(runner->marks.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "inactive"));
}

TEST_F(SequenceTest, InvokeFiresAfterScaledSecondsEvenIfDeactivatedMeanwhile) {
  runner->Invoke("Ping", 0.5f);
  engine.RunFrames(10);
  object->SetActive(false);
  Time::SetTimeScale(0.0f);
  engine.RunFrames(100);
  EXPECT_TRUE(runner->marks.empty());
  Time::SetTimeScale(1.0f);
  engine.RunFrames(20);
  ASSERT_EQ(runner->marks.size(), 1u);
  // 10 frames before the freeze and 20 after it make the 30 scaled frames of 0.5 s; the 100 frozen
  // ones only move the frame number, to 130.
  EXPECT_EQ(runner->marks[0], 130);
}

TEST_F(SequenceTest, InvokeIsCancelledByCancelInvokeAndByDestruction) {
  runner->Invoke("Ping", 0.1f);
  EXPECT_TRUE(runner->IsInvoking("Ping"));
  runner->CancelInvoke("Ping");
  // Without a name, IsInvoking asks about any pending call of this component.
  EXPECT_FALSE(runner->IsInvoking());
  runner->Invoke("Ping", 0.1f);
  GameObject::Destroy(object);
  // The call was due after about 6 frames, so 20 go well past it. Reaching the end without a crash
  // is the check.
  engine.RunFrames(20);  // the runner is gone; nothing may call into it
  SUCCEED();
}

TEST_F(SequenceTest, InvokeOfAnUnknownMethodIsAnError) {
  engine::LogCapture log;
  runner->Invoke("NoSuchMethod", 0.1f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoSuchMethod"));
  EXPECT_FALSE(runner->IsInvoking());
}

}  // namespace
