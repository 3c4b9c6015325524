// Time, random draws, math conventions, input edges, the frame-thread queue and log lines.
#include "support/EngineFixture.h"

#include "engine/core/Input.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Text.h"

#include <thread>

using namespace engine;

namespace {

// Exercises the core services through their public calls, with expected results mostly held in
// small case tables. Tests that depend on frames use an EngineTest fixture and share one path:
// queue input or post work, run engine.Frame(), then read the result, since queued changes take
// effect when a frame runs. Time, Input and Random are reached through static calls and keep state
// between them, so tests seed the generator or compare with values read just before the frame. The
// math, text and log tests need no frame and check return values or captured lines directly.
class TimeTest : public testsupport::EngineTest {};

TEST_F(TimeTest, StepIsClampedScaledAndCounted) {
  struct Case {
    double step;
    float scale;
    float expectedDelta;
  };
  // The cap of 1/3 s comes before the scale: a 0.5 s step at scale 0.5 gives 0.5/3, about 0.167,
  // not 0.25. At scale 0 the delta is 0, yet the frame is still counted.
  for (const Case c : {Case{1.0 / 60.0, 1.0f, 1.0f / 60.0f}, Case{10.0, 1.0f, 1.0f / 3.0f}, Case{0.5, 0.5f, 0.5f / 3.0f},
                       Case{0.1, 0.0f, 0.0f}, Case{0.1, 2.0f, 0.2f}}) {
    SCOPED_TRACE(c.step);
    engine.SetFixedStep(c.step);
    Time::SetTimeScale(c.scale);
    float timeBefore = Time::time;
    int64_t frameBefore = Time::frameCount;
    engine.Frame();
    EXPECT_NEAR(Time::deltaTime, c.expectedDelta, 1e-6f);
    // The unscaled delta gets the cap but not the scale, so a 0.1 s step at scale 0 still reads
    // 0.1.
    EXPECT_NEAR(Time::unscaledDeltaTime, std::min(c.step, 1.0 / 3.0), 1e-6);
    // Subtracting two accumulated floats carries more rounding error than the delta itself, hence
    // the wider tolerance.
    EXPECT_NEAR(Time::time - timeBefore, c.expectedDelta, 1e-5f);
    EXPECT_EQ(Time::frameCount, frameBefore + 1);
  }
}

TEST_F(TimeTest, TimeScaleIsReadOncePerFrame) {
  struct Scaler : Behaviour {
    std::vector<float> seen;
    void Update() override {
      // Recorded before the scale changes, so the first entry carries the old scale and the second
      // the zero.
      seen.push_back(Time::deltaTime);
      Time::SetTimeScale(0.0f);  // applies from the next frame
    }
  };
  engine.RegisterScene("S", [](Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("S")) << engine.lastLoadError();
  auto& s = GameObject::Create("S")->AddComponent<Scaler>();
  engine.RunFrames(2);
  ASSERT_EQ(s.seen.size(), 2u);
  EXPECT_GT(s.seen[0], 0.0f);
  EXPECT_EQ(s.seen[1], 0.0f);
}

TEST(LogTest, EveryLineIsOneBoundedLine) {
  const std::string longLine(5000, 'x');
  // A three-byte character straddling the cut goes whole.
  const std::string straddling = std::string(Log::kMaxLineLength - 4, 'y') + "\xE7\xAD\x94" + "tail";
  struct Case {
    const char* name;
    std::string in, out;
  };
  // The limit counts bytes, and the closing ellipsis takes three of them, so a long line keeps
  // kMaxLineLength - 3 bytes of its own. In the straddling case only one byte of the three-byte
  // character would fit before that cut; the whole character is dropped and the result is one byte
  // under the limit. The control character input passes an explicit length of 4 because its last
  // byte is a NUL.
  const Case cases[] = {
      {"newlines and tabs", "a\nb\r\tc", "a\\nb\\r\\tc"},
      {"other control characters", std::string("\x01z\x7F\0", 4), "\\x01z\\x7F\\x00"},
      {"UTF-8 passes", "答案 é", "答案 é"},
      {"long", longLine, std::string(Log::kMaxLineLength - 3, 'x') + "\xE2\x80\xA6"},
      {"cut at a character", straddling, std::string(Log::kMaxLineLength - 4, 'y') + "\xE2\x80\xA6"},
      {"exactly the limit", std::string(Log::kMaxLineLength, 'z'), std::string(Log::kMaxLineLength, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case starts empty, which the count of exactly one line relies on.
    LogCapture log;
    Log::Warning(c.in);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, c.out);
    EXPECT_LE(log.lines()[0].text.size(), Log::kMaxLineLength);
  }
}

TEST(RandomTest, DrawsStayInsideTheirEnds) {
  Random::InitState(7);
  bool sawA = false;
  for (int i = 0; i < 20000; ++i) {
    int r = Random::Range(0, 4);
    ASSERT_GE(r, 0);
    // The integer range leaves out its upper end, so a draw can index an array of 4 directly; the
    // float range below may return either end.
    ASSERT_LT(r, 4);
    sawA |= r == 0;
    float f = Random::Range(-2.5f, 2.5f);
    ASSERT_GE(f, -2.5f);
    ASSERT_LE(f, 2.5f);
    float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
  EXPECT_TRUE(sawA);
  // With equal ends there is no integer below the upper end, and the draw gives the low end
  // instead.
  EXPECT_EQ(Random::Range(3, 3), 3);
  EXPECT_EQ(Random::Range(5.0f, 5.0f), 5.0f);
}

TEST(RandomTest, SameSeedGivesTheSameDrawsAndEveryIndexComesUp) {
  std::vector<int> a, b;
  Random::InitState(99);
  for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 1000));
  // Seeding again restarts the sequence, so the second 50 draws must match the first 50 one by
  // one.
  Random::InitState(99);
  for (int i = 0; i < 50; ++i) b.push_back(Random::Range(0, 1000));
  EXPECT_EQ(a, b);
  Random::InitState(0);  // a zero seed must not stall the generator
  int counts[4] = {};
  for (int i = 0; i < 4000; ++i) ++counts[Random::Range(0, 4)];
  // 4000 draws over 4 indexes average 1000 each with a standard deviation of about 27, so 800 is
  // far outside chance for an even generator.
  for (int c : counts) EXPECT_GT(c, 800);
}

TEST(MathTest, InterpolationClampsT) {
  EXPECT_EQ(math::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
  EXPECT_EQ(math::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_EQ(math::Lerp(Vector3(0), Vector3(2), 1.5f), Vector3(2));
  Quaternion a = math::Euler(0, 0, 0), b = math::Euler(0, 90, 0);
  // A t of 7 is clamped to 1 and lands on b; extrapolating would swing past 90 degrees.
  EXPECT_NEAR(math::EulerAngles(math::Slerp(a, b, 7.0f)).y, 90.0f, 1e-3f);
  EXPECT_NEAR(math::EulerAngles(math::Slerp(a, b, 0.5f)).y, 45.0f, 1e-3f);
}

TEST(MathTest, EulerAnglesRoundTripInto0To360) {
  struct Case {
    Vector3 in;
    Vector3 out;
  };
  for (const Case c : {Case{{0, -70, 0}, {0, 290, 0}}, Case{{0, 70, 0}, {0, 70, 0}}, Case{{30, 45, 10}, {30, 45, 10}},
                       Case{{-10, 0, 0}, {350, 0, 0}}, Case{{0, 360, 0}, {0, 0, 0}}, Case{{0, 0, -5}, {0, 0, 355}}}) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    Vector3 e = math::EulerAngles(math::Euler(c.in));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
      // Compared around the circle: for an expected 0, a result of 359.9999 is off by 0.0001,
      // where a plain difference would be nearly 360.
      float d = std::fabs(math::DeltaAngle(e[i], c.out[i]));
      EXPECT_LT(d, 1e-3f) << "axis " << i << " got " << e[i];
    }
  }
}

TEST(MathTest, EulerAppliesZThenXThenY) {
  // Roll 90 then pitch 90: +x goes to +y by the roll, then stays on the pitch axis... check a full vector.
  Quaternion q = math::Euler(90, 90, 0);
  Vector3 v = q * Vector3(0, 0, 1);  // pitch down 90 sends forward to -y; yaw keeps it there
  // The order shows here: with yaw first, forward would go to +x, the pitch axis, and pitch would
  // leave it there with y at 0.
  EXPECT_NEAR(v.y, -1.0f, 1e-5f);
  Quaternion r = math::Euler(0, 90, 90);
  Vector3 up = r * Vector3(0, 1, 0);  // roll 90 sends up to -x; yaw 90 sends -x to +z
  // With yaw first, up would stay put and the roll would then send it to -x, leaving z at 0.
  EXPECT_NEAR(up.z, 1.0f, 1e-5f);
}

TEST(MathTest, LookRotationOfZeroIsIdentityAndOtherwiseLooksAlong) {
  Quaternion q = math::LookRotation(Vector3(0));
  EXPECT_EQ(q, Quaternion(1, 0, 0, 0));
  Vector3 f = math::LookRotation(Vector3(3, 0, 0)) * Vector3(0, 0, 1);
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);
  // Straight down is parallel to world up, so their cross product is zero and gives no sideways
  // axis; the direction must still come out right.
  Vector3 down = math::LookRotation(Vector3(0, -1, 0)) * Vector3(0, 0, 1);
  EXPECT_NEAR(down.y, -1.0f, 1e-5f);
}

class InputTest : public testsupport::EngineTest {};

TEST_F(InputTest, DownAndUpAreTrueOnlyInTheFrameOfTheChange) {
  Input::QueueKey(KeyCode::Space, true);
  engine.Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  engine.Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  Input::QueueKey(KeyCode::Space, false);
  engine.Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  engine.Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
  // A repeated down while held (key repeat) is no new press.
  Input::QueueMouseButton(1, true);
  engine.Frame();
  Input::QueueMouseButton(1, true);
  engine.Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetMouseButton(1));
}

TEST_F(InputTest, AxesAreRawMovementTimesATenthForOneFrame) {
  // Motion queued within one frame adds up before scaling: (30 + 20) * 0.1 = 5.
  Input::QueueMouseMotion(30, 4);
  Input::QueueMouseMotion(20, 0);
  Input::QueueScroll(2);
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 5.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
  engine.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputTest, FocusLossReleasesEverythingHeld) {
  Input::QueueKey(KeyCode::W, true);
  Input::QueueMouseButton(0, true);
  engine.Frame();
  // The release goes through the queue like other input, so it shows in the next frame and gives
  // held keys a normal up edge.
  Input::QueueReleaseAll();
  engine.Frame();
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, CaptureKeepsTheDeviceFromTheGameButNotScripts) {
  // The QueueDevice calls are what capture withholds from the game; plain QueueKey, used for E
  // below, still gets through.
  Input::QueueDeviceKey(KeyCode::W, true);
  engine.Frame();
  Input::SetCaptured(true);  // the held W is let go, or it would stick
  Input::QueueDeviceKey(KeyCode::Space, true);
  Input::QueueDeviceMotion(40, 0);
  Input::QueueKey(KeyCode::E, true);
  engine.Frame();
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  // The raw read sees the device press even though the normal read is captured.
  EXPECT_TRUE(Input::GetKeyDownRaw(KeyCode::Space));
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
  Input::SetCaptured(false);
  // Space went down during capture, so it is released and pressed again to make a new edge; both
  // events fall in one frame and the press still counts.
  Input::QueueDeviceKey(KeyCode::Space, false);
  Input::QueueDeviceKey(KeyCode::Space, true);
  engine.Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyDownRaw(KeyCode::W));
  Input::QueueKey(KeyCode::E, false);
}

TEST(TextTest, EqualsIgnoreCaseFoldsAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // The pairs [ and { (0x5B, 0x7B) and @ and ` (0x40, 0x60) differ only by 0x20, as upper and
  // lower case letters do, so folding that bit without a letter check would wrongly match them.
  for (const Case c : {Case{"Esc", "esc", true}, Case{"LEFT", "Left", true}, Case{"", "", true}, Case{"Esc", "Es", false},
                       Case{"Esc", "Esq", false},
                       // Bytes a case bit apart that are no letters, and UTF-8, compare as they are.
                       Case{"[", "{", false}, Case{"@", "`", false}, Case{"\xC3\xA9", "\xC3\x89", false}}) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal);
  }
}

TEST(InputNames, KeyNamesParse) {
  EXPECT_EQ(KeyCodeFromName("E"), KeyCode::E);
  EXPECT_EQ(KeyCodeFromName("space"), KeyCode::Space);
  EXPECT_EQ(KeyCodeFromName("Escape"), KeyCode::Escape);
  EXPECT_EQ(KeyCodeFromName("F2"), KeyCode::F2);
  // A bare digit names the same key as its Alpha form.
  EXPECT_EQ(KeyCodeFromName("3"), KeyCode::Alpha3);
  EXPECT_EQ(KeyCodeFromName("Alpha4"), KeyCode::Alpha4);
  EXPECT_EQ(KeyCodeFromName("`"), KeyCode::BackQuote);
  // An unknown name gives None, so callers can test for it.
  EXPECT_EQ(KeyCodeFromName("Nope"), KeyCode::None);
}

class QueueTest : public testsupport::EngineTest {};

TEST_F(QueueTest, PostsFromOtherThreadsRunOnTheFrameThreadInPostingOrder) {
  std::vector<int> ran;
  std::thread::id frameThread = std::this_thread::get_id();
  bool allOnFrameThread = true;
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i)
      engine.mainThreadQueue().Post([&, i] {
        ran.push_back(i);
        allOnFrameThread &= std::this_thread::get_id() == frameThread;
      });
  });
  // Joining first puts all 100 posts in the queue before the frame, so one drain must run them
  // all. It also means the poster is finished before the callbacks touch the unlocked vector.
  poster.join();
  // Post only stores the work; nothing runs on the posting thread.
  EXPECT_TRUE(ran.empty());
  engine.Frame();
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
  EXPECT_TRUE(allOnFrameThread);
}

TEST_F(QueueTest, WorkPostedWhileDrainingWaitsForTheNextFrame) {
  int second = 0;
  // The outer callback posts the inner one while the queue is draining. A drain that looped until
  // empty would run both in one frame, and work that reposts itself would never let the frame end.
  engine.mainThreadQueue().Post([&] { engine.mainThreadQueue().Post([&] { ++second; }); });
  engine.Frame();
  EXPECT_EQ(second, 0);
  engine.Frame();
  EXPECT_EQ(second, 1);
}

TEST_F(QueueTest, PostedWorkForAnObjectThatIsGoneDoesNotRun) {
  struct Case {
    const char* what;
    bool destroy;
    bool freedBeforePost;  // a frame ends between the destruction and the post
    bool runs;
  };
  const Case cases[] = {
      {"still there", false, false, true},
      {"destroyed, still answering until the end of the frame", true, false, true},
      {"freed", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* o = GameObject::Create("Target");
    // The refs are taken while the target is alive; they are what lets the queue find out later
    // that it is gone.
    Ref<testsupport::Recorder> rec = &o->AddComponent<testsupport::Recorder>();
    Ref<GameObject> obj = o;
    if (c.destroy) GameObject::Destroy(o);
    // The end of this frame frees the destroyed object, so both refs are dead by the time the work
    // is posted. Without it, the queue drains before the object is freed and the work still runs.
    if (c.freedBeforePost) engine.Frame();
    int ran = 0;
    // The refs are copied into the thread, while ran is shared by reference and outlives the
    // callbacks, which run in the frame below.
    std::thread poster([&, rec, obj] {
      engine.mainThreadQueue().PostTo(rec, [&](testsupport::Recorder&) { ++ran; });
      engine.mainThreadQueue().PostTo(obj, [&](GameObject&) { ++ran; });
    });
    poster.join();
    engine.Frame();
    // One run through the component and one through its object make 2.
    EXPECT_EQ(ran, c.runs ? 2 : 0);
    // The raw pointer may be used only where the case has not destroyed the object already; the
    // frame after it clears the target before the next case.
    if (!c.destroy) GameObject::Destroy(o);
    engine.Frame();
  }
}

}  // namespace
