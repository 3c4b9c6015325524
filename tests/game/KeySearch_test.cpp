// The phone's key search: letters judged only while looking down, the red Q and its one press,
// the green E and completion, the pad's guards, the answer reward, the press count, the sounds,
// the prompt colours and the progress bar; and the scene data checked at start.
#include "TaskScene.h"

#include <algorithm>

namespace gametest {
namespace {

using engine::Color;
using engine::LogLevel;
using game::KeySearching;
using game::PlayerMode;
using game::RandomAnswer;

const Color kBlack{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};
const Color kDarkGreen{0, 100.0f / 255.0f, 0, 1};

// The values index both kPadNames and tasks.padButtons, so the three orders have to agree.
// MissingSceneDataIsReportedOnceAndOnlyItsStepIsSkipped also builds a pad's children in this
// order, where kA is index 3.
enum Pad { kQ, kW, kE, kA, kS, kD };
const char* const kPadNames[] = {"Q", "W", "E", "A", "S", "D"};

class KeySearchTest : public TaskTest {
 protected:
  // maxKey is the number of right letters that brings the final prompt. Most loops below call
  // ResetStatics before coming here again, so that no case inherits static state from the one
  // before it.
  void StartOnPhone(int maxKey = 10) {
    TaskOptions o;
    o.maxKey = maxKey;
    LoadTasks(o);
    GoTo(View::Phone);
  }
  Color PromptColour() const { return tasks.letter->color(); }
  // Everything a press could change, to tell a refused press from a judged one.
  struct Snapshot {
    int presses, found;
    std::string prompt;
    char expected;
    bool letterWaiting, finalPrompt, preparing, complete;
    bool operator==(const Snapshot&) const = default;
  };
  // The values are matched to Snapshot's members by position. Two ints and four bools stand side
  // by side, so a swapped pair would still compile and the failure messages would name the wrong
  // field.
  Snapshot Take() { return {Presses(), Found(), Prompt(), Expected(), LetterWaiting(), FinalPrompt(), Preparing(), Complete()}; }
  // Compares member by member, so that a failure names the value that moved as well as the input
  // that moved it. A member added to Snapshot needs a value in Take and a line here, or its
  // changes go unnoticed.
  void ExpectUnchanged(const Snapshot& before, const char* what) {
    const Snapshot now = Take();
    EXPECT_EQ(now.presses, before.presses) << what;
    EXPECT_EQ(now.found, before.found) << what;
    EXPECT_EQ(now.prompt, before.prompt) << what;
    EXPECT_EQ(now.expected, before.expected) << what;
    EXPECT_EQ(now.letterWaiting, before.letterWaiting) << what;
    EXPECT_EQ(now.finalPrompt, before.finalPrompt) << what;
    EXPECT_EQ(now.preparing, before.preparing) << what;
    EXPECT_EQ(now.complete, before.complete) << what;
  }
  void ClickPad(Pad b) { Click(tasks.padButtons[b]); }
  // Right letters until `letter` waits for its key (maxKey must leave room).
  void WaitForLetterOf(char letter) {
    // Each letter that is not the wanted one is answered correctly, since a wrong key would put up
    // the Q instead of another letter. Every miss therefore adds one to the found count, up to 60
    // of them.
    for (int i = 0; i < 60; ++i) {
      WaitForLetter();
      if (Expected() == letter) return;
      PressRight();
    }
    FAIL() << "the letter " << letter << " never came";
  }
  float Bar() const { return tasks.searchBar->value(); }
};

TEST_F(KeySearchTest, KeysAreJudgedOnlyWhileLookingDownButLettersArePreparedInEveryView) {
  for (View view : {View::FreeLook, View::Sheet}) {
    SCOPED_TRACE(ViewName(view));
    LoadTasks();
    GoTo(view);
    // The sheet asks for a new search, as after an entry: it is prepared away from the phone.
    KeySearching::randomize = true;
    // This frame takes the request: the prompt falls back to dots and a letter is being prepared
    // although the phone is not in view.
    engine.Frame();
    EXPECT_EQ(Prompt(), "...");
    EXPECT_TRUE(Preparing());
    WaitForLetter();
    EXPECT_EQ(Prompt(), std::string(1, Expected()));
    // Taken only once a letter is waiting. From here a W, A, S or D could be judged if the view
    // were ignored, and no letter change is due that could alter the snapshot during the frames
    // run below.
    const Snapshot before = Take();
    for (KeyCode key : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::Q, KeyCode::E}) {
      Tap(key);
      engine.Frame();
    }
    ExpectUnchanged(before, "keys away from the phone");
    for (Pad b : {kQ, kW, kE, kA, kS, kD}) ClickPad(b);
    ExpectUnchanged(before, "the pad away from the phone");

    // Back on the phone the same letter is judged.
    GoTo(View::Phone);
    PressRight();
    EXPECT_EQ(Found(), 1);
    // The count is relative to the snapshot, so this also proves that none of the keys and clicks
    // made in the other view was counted late.
    EXPECT_EQ(Presses(), before.presses + 1);
  }
}

TEST_F(KeySearchTest, RightLettersCountUpAndTheLastOneBringsTheGreenE) {
  for (int maxKey : {1, 3, 10}) {
    SCOPED_TRACE(testing::Message() << "maxKey " << maxKey);
    engine::TypeRegistry::Get().ResetStatics();
    StartOnPhone(maxKey);
    EXPECT_EQ(Bar(), 0.0f);
    for (int k = 1; k <= maxKey; ++k) {
      SCOPED_TRACE(testing::Message() << "right letter " << k);
      WaitForLetter();
      EXPECT_EQ(PromptColour(), kBlack);
      Silence();
      PressRight();
      EXPECT_TRUE(SoundPlaying("Key"));
      EXPECT_FALSE(SoundPlaying("Wrong"));
      EXPECT_EQ(Found(), k);
      EXPECT_EQ(Presses(), k);
      // The bar is set at the start of each frame: it shows the press a frame later.
      engine.Frame();
      EXPECT_EQ(Bar(), static_cast<float>(k)) << "the bar follows the count";
      // With maxKey 3, letters 1 and 2 lead back to the dots and letter 3 leads to the E. With
      // maxKey 1 the very first letter takes the other branch, so the dots never follow a right
      // key.
      if (k < maxKey) {
        EXPECT_EQ(Prompt(), "...");
        EXPECT_EQ(PromptColour(), kBlack);
        EXPECT_TRUE(Preparing());
        EXPECT_FALSE(FinalPrompt());
      } else {
        EXPECT_EQ(Prompt(), "E");
        EXPECT_EQ(PromptColour(), kDarkGreen);
        EXPECT_TRUE(FinalPrompt());
      }
    }
    // Finding the last letter only offers the E. The search is not complete and the sheet reveals
    // nothing until that key is pressed.
    EXPECT_FALSE(Complete());
    EXPECT_EQ(Revealed(), 0);

    // E completes the search; it is not a judged press.
    Silence();
    Tap(KeyCode::E);
    EXPECT_TRUE(Complete());
    EXPECT_TRUE(SoundPlaying("Enter"));
    EXPECT_FALSE(SoundPlaying("Key"));
    EXPECT_FALSE(tasks.pad->activeSelf()) << "the keyboard is hidden";
    EXPECT_EQ(Presses(), maxKey);
    // Completion only raises RandomAnswer::generate. The sheet needs a frame to act on it, after
    // which the answer is revealed and the flag is down again.
    engine.Frame();
    EXPECT_NE(Revealed(), 0) << "the sheet shows the answer";
    EXPECT_FALSE(RandomAnswer::generate);
  }
}

TEST_F(KeySearchTest, AWrongKeyShowsARedQAndItsQCostsNoProgressEvenAtTheLastLetter) {
  struct Case {
    const char* name;
    int maxKey;
    int rightFirst;
  };
  // The last row stands one letter short of the end, 1 of 2, where a Q wrongly counted as progress
  // would bring the E at once. The first row stands at 0, where a Q that took progress away would
  // show as a negative count.
  const Case cases[] = {{"at the first letter", 10, 0}, {"mid-search", 10, 3}, {"at the last letter", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    StartOnPhone(c.maxKey);
    for (int i = 0; i < c.rightFirst; ++i) PressRight();
    ASSERT_EQ(Found(), c.rightFirst);

    Silence();
    PressWrong();
    EXPECT_EQ(Prompt(), "Q");
    EXPECT_EQ(PromptColour(), kRed);
    EXPECT_TRUE(SoundPlaying("Wrong"));
    EXPECT_FALSE(SoundPlaying("Key"));
    EXPECT_FALSE(LetterWaiting());
    EXPECT_EQ(Found(), c.rightFirst) << "a wrong key costs no progress";
    EXPECT_EQ(Presses(), c.rightFirst + 1);
    // Letters wait for the Q.
    Tap(KeyCode::W);
    engine.Frame();
    Tap(KeyCode::A);
    EXPECT_EQ(Prompt(), "Q");
    // The W and A left no trace in the press count. While the Q is up they are ignored, not judged
    // as further wrong keys.
    EXPECT_EQ(Presses(), c.rightFirst + 1);

    Silence();
    Tap(KeyCode::Q);
    EXPECT_TRUE(SoundPlaying("Key"));
    EXPECT_EQ(Found(), c.rightFirst) << "never below 0, and no step forward either";
    engine.Frame();
    EXPECT_EQ(Bar(), static_cast<float>(c.rightFirst));
    // The wrong key and its Q are each a press, but neither is progress. Mid-search, 3 right
    // letters make 3 presses, the wrong key makes 4 and the Q makes 5, while the found count stays
    // at 3.
    EXPECT_EQ(Presses(), c.rightFirst + 2);
    EXPECT_EQ(Prompt(), "...");
    EXPECT_EQ(PromptColour(), kBlack);
    EXPECT_FALSE(FinalPrompt()) << "the Q brings a new letter, not the E";

    WaitForLetter();
    EXPECT_EQ(Prompt(), std::string(1, Expected()));
    // The letters still needed.
    for (int k = c.rightFirst + 1; k < c.maxKey; ++k) PressRight();
    // The loop stops one letter short of the end. In the mid-search case it makes 6 presses, from
    // 3 to 9 of 10, and the tenth right letter below brings the E. At the last letter it makes
    // none.
    EXPECT_FALSE(FinalPrompt());
    PressRight();
    EXPECT_TRUE(FinalPrompt());
    EXPECT_EQ(Prompt(), "E");
    EXPECT_EQ(Found(), c.maxKey);
  }
}

TEST_F(KeySearchTest, ASecondQDuringTheWaitForTheNextLetterDoesNothing) {
  for (int maxKey : {10, 2}) {
    SCOPED_TRACE(testing::Message() << "maxKey " << maxKey << (maxKey == 2 ? " (at the last letter)" : ""));
    engine::TypeRegistry::Get().ResetStatics();
    StartOnPhone(maxKey);
    // Brings the short search to 1 of 2, so that the wrong key and its Q fall on the last letter.
    if (maxKey == 2) PressRight();
    const int found = Found();
    PressWrong();
    Tap(KeyCode::Q);
    engine.Frame();
    // The second Q is only a fair test while the wait is still running, so the test stops here if
    // a letter has already come.
    ASSERT_TRUE(Preparing()) << "the wait lasts at least 0.1 s";
    ASSERT_FALSE(LetterWaiting());
    const Snapshot before = Take();
    Silence();
    Tap(KeyCode::Q);
    ClickPad(kQ);
    EXPECT_FALSE(SoundPlaying("Key"));
    ExpectUnchanged(before, "a second Q");

    // One letter comes, and stays: no second sequence paints over it.
    WaitForLetter();
    const std::string shown = Prompt();
    const char expected = Expected();
    // Keeps watching well after the letter has come, because a sequence started by the second Q
    // would show itself only later, by changing the prompt or the expected letter.
    for (int i = 0; i < 70; ++i) {
      engine.Frame();
      ASSERT_EQ(Prompt(), shown) << i << " frames after the letter";
      ASSERT_EQ(Expected(), expected);
    }
    EXPECT_FALSE(FinalPrompt());
    EXPECT_EQ(Found(), found);
    PressRight();
    // One more right letter makes 2 of 2 in the short search and brings the E, but only 1 of 10 in
    // the long one.
    EXPECT_EQ(FinalPrompt(), maxKey == 2);
  }
}

TEST_F(KeySearchTest, StartingTheLetterSequenceAgainStopsThePendingOne) {
  StartOnPhone();
  // Different gaps between the two starts; each time the first letter shown is the last.
  for (int gap = 0; gap < 8; ++gap) {
    SCOPED_TRACE(testing::Message() << gap << " frames between the starts");
    tasks.search->GenerateRandomLetter();
    // A gap of 0 puts both starts in the same frame, and larger gaps let the first sequence run
    // for up to 7 frames before it is replaced. The scene is kept between turns, so later turns
    // start over the letter left by the turn before.
    engine.RunFrames(gap);
    tasks.search->GenerateRandomLetter();
    EXPECT_EQ(Prompt(), "...");
    WaitForLetter();
    const char expected = Expected();
    for (int i = 0; i < 70; ++i) {
      engine.Frame();
      // A first sequence that was still pending would keep the search preparing, or would replace
      // the expected letter when it ended. Both are checked on each frame.
      ASSERT_FALSE(Preparing());
      ASSERT_EQ(Expected(), expected) << i << " frames after the letter";
    }
  }
}

// The four keys go down together and only W may count. The result then depends on the letter
// shown: it is right for W, and wrong for D and S although their own keys are down too.
TEST_F(KeySearchTest, OnlyTheFirstOfWASDPressedInOneFrameIsJudged) {
  struct Case {
    char shown;
    bool right;
  };
  for (const Case c : {Case{'D', false}, Case{'W', true}, Case{'S', false}}) {
    SCOPED_TRACE(testing::Message() << "the letter " << c.shown);
    engine::TypeRegistry::Get().ResetStatics();
    // WaitForLetterOf may use up many right letters before the wanted one comes, and 60 leaves a
    // place for each of its tries.
    StartOnPhone(60);
    WaitForLetterOf(c.shown);
    const int found = Found();
    const int presses = Presses();
    // W is queued last, so its being judged shows that the search goes by its own order of keys
    // and not by the order in which they arrived.
    for (KeyCode key : {KeyCode::D, KeyCode::S, KeyCode::A, KeyCode::W}) engine::Input::QueueKey(key, true);
    engine.Frame();
    // The keys are released in a later frame, so that all four are seen down together in the
    // first.
    for (KeyCode key : {KeyCode::D, KeyCode::S, KeyCode::A, KeyCode::W}) engine::Input::QueueKey(key, false);
    engine.Frame();
    EXPECT_EQ(Presses(), presses + 1) << "W alone is judged";
    EXPECT_EQ(Found(), found + (c.right ? 1 : 0));
    EXPECT_EQ(Prompt(), c.right ? "..." : "Q");
  }
}

TEST_F(KeySearchTest, EDoesNothingBeforeTheFinalPromptOrAfterCompletion) {
  struct Case {
    const char* state;
    std::function<void()> reach;
  };
  const Case cases[] = {
      {"a letter", [this] { WaitForLetter(); }},
      {"preparing", [this] { PressRight(); }},
      {"the red Q", [this] { PressWrong(); }},
      {"complete",
       [this] {
         ReachFinalPrompt();
         Tap(KeyCode::E);
         // Lets the sheet act on the first E. Without this frame RandomAnswer::generate would
         // still be set from the completion, and the check that the second E does not raise it
         // would fail.
         engine.Frame();
         ASSERT_TRUE(Complete());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    engine::TypeRegistry::Get().ResetStatics();
    StartOnPhone(3);
    c.reach();
    const Snapshot before = Take();
    const char revealed = Revealed();
    Silence();
    Tap(KeyCode::E);
    ClickPad(kE);
    EXPECT_FALSE(SoundPlaying("Enter"));
    EXPECT_FALSE(RandomAnswer::generate);
    EXPECT_EQ(Revealed(), revealed);
    if (Preparing()) {
      // The wait may end meanwhile; nothing but the letter moves on.
      EXPECT_EQ(Presses(), before.presses);
      EXPECT_EQ(Found(), before.found);
      EXPECT_FALSE(Complete());
    } else {
      ExpectUnchanged(before, "E");
    }
  }
}

// Each state is reached afresh twice, looking down and looking up. The buttons that must be
// refused are clicked first, then one accepted button, if the state has any and the player is
// looking down.
TEST_F(KeySearchTest, ThePadButtonsTakeTheSameGuardsAsTheKeys) {
  enum State { kPreparing, kLetter, kRedQ, kAfterQ, kFinal, kComplete };
  struct Case {
    const char* name;
    State state;
    // The buttons judged in that state while looking down.
    std::vector<Pad> accepted;
  };
  const Case cases[] = {
      {"preparing", kPreparing, {}},        {"a letter", kLetter, {kW, kA, kS, kD}}, {"the red Q", kRedQ, {kQ}},
      {"waiting after the Q", kAfterQ, {}}, {"the green E", kFinal, {kE}},           {"complete", kComplete, {}},
  };
  for (const Case& c : cases)
    for (bool lookingDown : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (lookingDown ? ", looking down" : ", looking up"));
      engine::TypeRegistry::Get().ResetStatics();
      // Two letters are the fewest that allow every state: after one right letter the search must
      // still be preparing another, where a maxKey of 1 would already show the E.
      StartOnPhone(2);
      switch (c.state) {
        case kPreparing: PressRight(); break;
        case kLetter: WaitForLetter(); break;
        case kRedQ: PressWrong(); break;
        case kAfterQ:
          PressWrong();
          Tap(KeyCode::Q);
          break;
        case kFinal: ReachFinalPrompt(); break;
        case kComplete:
          ReachFinalPrompt();
          Tap(KeyCode::E);
          break;
      }
      // The state is reached while looking down and the view is changed afterwards, so only the
      // view differs between the two runs.
      if (!lookingDown) TapMouse(1);
      ASSERT_EQ(FacingDown(), lookingDown);
      ASSERT_EQ(Preparing(), c.state == kPreparing || c.state == kAfterQ) << "the wait lasts at least 0.1 s";

      const Snapshot before = Take();
      for (Pad b : {kQ, kW, kE, kA, kS, kD}) {
        const bool judged = lookingDown && std::find(c.accepted.begin(), c.accepted.end(), b) != c.accepted.end();
        // An accepted button would change the state and spoil the snapshot for the buttons after
        // it, so it is left for the switch below. For the red Q this loop clicks W, E, A, S and D.
        if (judged) continue;
        ClickPad(b);
        ExpectUnchanged(before, kPadNames[b]);
      }
      if (!lookingDown || c.accepted.empty()) continue;

      Silence();
      switch (c.state) {
        case kLetter: {
          // The shown letter's button: judged right.
          const Pad letters[] = {kW, kA, kS, kD};
          // The position of the expected letter in "WASD" picks the button, so the string and the
          // array must keep the same order: 'S' is at 2, which gives kS.
          ClickPad(letters[std::string("WASD").find(Expected())]);
          EXPECT_EQ(Presses(), before.presses + 1);
          EXPECT_EQ(Found(), before.found + 1);
          EXPECT_TRUE(SoundPlaying("Key"));
          break;
        }
        case kRedQ:
          ClickPad(kQ);
          EXPECT_EQ(Presses(), before.presses + 1);
          EXPECT_EQ(Found(), before.found);
          EXPECT_EQ(Prompt(), "...");
          EXPECT_TRUE(SoundPlaying("Key"));
          break;
        case kFinal:
          ClickPad(kE);
          EXPECT_TRUE(Complete());
          EXPECT_TRUE(RandomAnswer::generate);
          EXPECT_TRUE(SoundPlaying("Enter"));
          EXPECT_FALSE(tasks.pad->activeSelf());
          EXPECT_EQ(Presses(), before.presses);
          break;
        // The states that accept no button have already left through the continue above.
        default: break;
      }
    }
}

TEST_F(KeySearchTest, AWrongLetterOnThePadIsJudgedLikeAWrongKey) {
  StartOnPhone();
  WaitForLetter();
  Silence();
  // W is wrong unless it is the letter shown, in which case A is.
  ClickPad(Expected() == 'W' ? kA : kW);
  EXPECT_EQ(Prompt(), "Q");
  EXPECT_EQ(PromptColour(), kRed);
  EXPECT_TRUE(SoundPlaying("Wrong"));
  EXPECT_EQ(Presses(), 1);
  // A Q at no progress stays at 0.
  ClickPad(kQ);
  EXPECT_EQ(Found(), 0);
  EXPECT_EQ(Presses(), 2);
}

// GetAnswer is called directly in place of finding the remaining letters and pressing E. It must
// have the same effects as that E: completion, the request to the sheet, the sound and the hidden
// pad.
TEST_F(KeySearchTest, TheAnswerRewardCompletesTheSearchInAnyState) {
  // Mid-search.
  StartOnPhone();
  PressRight();
  WaitForLetter();
  Silence();
  tasks.search->GetAnswer();
  EXPECT_TRUE(FinalPrompt());
  EXPECT_TRUE(Complete());
  EXPECT_TRUE(RandomAnswer::generate);
  EXPECT_TRUE(SoundPlaying("Enter"));
  EXPECT_FALSE(tasks.pad->activeSelf());
  EXPECT_EQ(Presses(), 1) << "the reward is no press";
  engine.Frame();
  EXPECT_NE(Revealed(), 0);
  EXPECT_FALSE(RandomAnswer::generate);
  // No key does anything now.
  const Snapshot done = Take();
  for (KeyCode key : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::Q, KeyCode::E}) {
    Tap(key);
    engine.Frame();
  }
  ExpectUnchanged(done, "keys after the reward");

  // Again while complete: the sheet draws once more.
  Silence();
  // The search is already complete, so what counts here is that the request flag is raised again
  // and taken by the sheet in the next frame.
  tasks.search->GetAnswer();
  EXPECT_TRUE(RandomAnswer::generate);
  EXPECT_TRUE(SoundPlaying("Enter"));
  engine.Frame();
  EXPECT_FALSE(RandomAnswer::generate);
  EXPECT_TRUE(Field<bool>(*tasks.sheet, "cheated"));
}

// Unlike a reward given while a letter waits, this one completes the search with the Q still on
// the prompt. The Q stays the one key taken, and the letter that follows it cannot be answered.
TEST_F(KeySearchTest, TheAnswerRewardWhileTheRedQIsUpLeavesOnlyTheQ) {
  StartOnPhone();
  PressWrong();
  tasks.search->GetAnswer();
  EXPECT_TRUE(Complete());
  EXPECT_FALSE(LetterWaiting());
  EXPECT_EQ(Prompt(), "Q");
  engine.Frame();
  EXPECT_NE(Revealed(), 0);

  // The Q is still judged and prepares a letter.
  Silence();
  Tap(KeyCode::Q);
  EXPECT_TRUE(SoundPlaying("Key"));
  EXPECT_EQ(Presses(), 2);
  EXPECT_TRUE(Preparing());
  WaitForLetter();
  // With the final prompt set, nothing more is taken until the next search.
  const Snapshot shown = Take();
  Silence();
  for (KeyCode key : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::Q, KeyCode::E}) {
    Tap(key);
    engine.Frame();
  }
  for (Pad b : {kQ, kW, kE, kA, kS, kD}) ClickPad(b);
  ExpectUnchanged(shown, "keys and pad after the Q");
  EXPECT_FALSE(SoundPlaying("Enter"));

  // The sheet's next search takes letters again.
  KeySearching::randomize = true;
  // Completion is taken back by hand along with the request, because the reward had set it.
  // ANewSearchStartsFromNothing needs only the request, as it stops at the E without pressing it.
  KeySearching::keyComplete = false;
  engine.Frame();
  EXPECT_FALSE(FinalPrompt());
  EXPECT_EQ(Found(), 0);
  PressRight();
  EXPECT_EQ(Found(), 1);
}

TEST_F(KeySearchTest, ANewSearchStartsFromNothing) {
  StartOnPhone(3);
  ReachFinalPrompt();
  engine.Frame();
  ASSERT_EQ(Bar(), 3.0f);
  KeySearching::randomize = true;
  engine.Frame();
  // The first frame takes the request and clears the count. The bar follows one frame late, so its
  // 0 is certain only after this second frame.
  engine.Frame();
  EXPECT_FALSE(KeySearching::randomize);
  EXPECT_EQ(Found(), 0);
  EXPECT_EQ(Bar(), 0.0f);
  EXPECT_FALSE(FinalPrompt());
  EXPECT_EQ(Prompt(), "...");
  Silence();
  Tap(KeyCode::E);
  EXPECT_FALSE(SoundPlaying("Enter"));
  EXPECT_FALSE(Complete());
}

TEST_F(KeySearchTest, MissingSceneDataIsReportedOnceAndOnlyItsStepIsSkipped) {
  struct Case {
    const char* field;
    std::function<void(Tasks&)> leaveOut;
  };
  const Case cases[] = {
      {"", {}},
      {"letterText", [](Tasks& t) { t.search->letterText = nullptr; }},
      {"searchBar", [](Tasks& t) { t.search->searchBar = nullptr; }},
      {"qte", [](Tasks& t) { t.search->qte = nullptr; }},
      {"child 3",
       [](Tasks& t) {
         // A pad whose A is a plain object: the other five stay wired.
         GameObject* pad = GameObject::Create("Pad");
         // The children are created in the order of Pad, which puts the A at index 3 and makes
         // "child 3" the name expected in the report.
         for (int i = 0; i < 6; ++i) {
           GameObject* b = GameObject::Create(kPadNames[i], &pad->transform());
           if (i != kA) b->AddComponent<engine::ui::Button>();
         }
         t.search->qte = pad;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.field ? c.field : "nothing missing");
    engine::TypeRegistry::Get().ResetStatics();
    // Capturing starts before the scene is loaded, so that errors reported at start are included.
    engine::LogCapture log;
    TaskOptions o;
    o.tweak = c.leaveOut;
    LoadTasks(o);
    ExpectReported(log, "PhoneCam", c.field);
    // The keys work whatever is missing.
    GoTo(View::Phone);
    PressRight();
    EXPECT_EQ(Found(), 1);
    PressWrong();
    Tap(KeyCode::Q);
    // The right key, the wrong key and the Q make three presses, so each kind of judged key still
    // works with the field left out.
    EXPECT_EQ(Presses(), 3);
    // The capture has run since before loading, so this total covers start and play together: the
    // one report made at start must still be the only error.
    EXPECT_EQ(log.Count(LogLevel::Error), *c.field ? 1 : 0) << "no more errors in play";
  }
}

}  // namespace
}  // namespace gametest
