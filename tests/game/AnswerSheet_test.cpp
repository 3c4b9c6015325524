// The answer sheet: option buttons and digit keys held to enter a letter, what an entry writes
// and scores, the win on the last slot, the loss on the fifth wrong answer, the result lines,
// and the scene data checked at start.
#include "TaskScene.h"

namespace gametest {
namespace {

using engine::LogLevel;
using game::KeySearching;
using game::PlayerMode;

// Drives the answer sheet in a running scene: a test loads the scene, has a letter revealed,
// enters one by option button or digit key while frames pass, then checks the slots, the score and
// the win and loss flags. The number returned by Question() is the signal that an entry was made,
// and the timing checks count frames until it changes. A reveal has to come before each entry, and
// a digit key also needs the sheet view. The win and loss flags are statics that outlive a scene,
// so tests that load one scene per case reset the statics before each load.
class AnswerSheetTest : public TaskTest {
 protected:
  void StartSheet(int slots = 10, float holdTime = 1.0f) {
    TaskOptions o;
    o.slots = slots;
    // Captured by value, so the tweak does not depend on this function's parameter. A failed
    // ASSERT below only leaves StartSheet; the calling test goes on.
    o.tweak = [holdTime](Tasks& t) { t.sheet->holdTime = holdTime; };
    LoadTasks(o);
    ASSERT_EQ(CurrentView(), View::Sheet);
  }
  // A reveal, then a turn to the sheet, which shows the option buttons.
  char RevealAndFaceSheet() {
    // StartSheet leaves the player in the sheet view, so the view is left first; otherwise no turn
    // to the sheet would follow the reveal.
    GoTo(View::FreeLook);
    const char letter = Reveal();
    GoTo(View::Sheet);
    return letter;
  }
  // Not the opposite of OptionsHidden: with three of four buttons active both return false. Tests
  // therefore expect the one they mean to be true instead of negating the other.
  bool OptionsShown() const {
    for (GameObject* o : tasks.options)
      if (!o->activeSelf()) return false;
    return true;
  }
  bool OptionsHidden() const {
    for (GameObject* o : tasks.options)
      if (o->activeSelf()) return false;
    return true;
  }
  // at() throws on an index outside the sheet, a negative one included, since the cast turns it
  // into a huge number.
  std::string Slot(int i) const { return tasks.slots.at(static_cast<size_t>(i))->text(); }
  bool NothingHeld() {
    for (bool held : FieldOf(*tasks.sheet, "answerHeld").get<std::vector<bool>>())
      if (held) return false;
    // Compared with exact zero on purpose: a timer that merely stopped partway through a hold
    // counts as still held.
    for (float t : Field<std::vector<float>>(*tasks.sheet, "timers"))
      if (t != 0) return false;
    return true;
  }
  // Frames until the next entry, at most `limit`; -1 when none came.
  int FramesToEntry(int limit) {
    // The count is taken at the call, so entries made earlier do not matter. When -1 comes back,
    // `limit` frames have been run, and callers rely on that to show that nothing was entered
    // meanwhile.
    const int before = Question();
    for (int n = 1; n <= limit; ++n) {
      engine.Frame();
      if (Question() != before) return n;
    }
    return -1;
  }
};

TEST_F(AnswerSheetTest, AnOptionButtonEntersItsLetterHoldTimeAfterATapAndTheSheetMovesOn) {
  struct Case {
    int option;
    float holdTime;
    int frames;
  };
  // The expected frames are holdTime times 60: 0.5 gives 30 and 0.25 gives 15. The option index
  // gives the letter, so option 2 is 'C'.
  for (const Case c : {Case{2, 1.0f, 60}, Case{0, 0.5f, 30}, Case{3, 0.25f, 15}}) {
    const char letter = static_cast<char>('A' + c.option);
    SCOPED_TRACE(testing::Message() << "option " << letter << ", holdTime " << c.holdTime);
    engine::TypeRegistry::Get().ResetStatics();
    StartSheet(10, c.holdTime);
    EXPECT_EQ(tasks.count->text(), "0 / 10");
    EXPECT_TRUE(OptionsHidden()) << "no search complete yet";
    const char revealed = RevealAndFaceSheet();
    EXPECT_TRUE(OptionsShown());
    EXPECT_FALSE(tasks.noAnswerTitle->activeSelf());
    EXPECT_FALSE(tasks.pad->activeSelf());

    // A tap: the click is the release, and the hold runs on by itself.
    Silence();
    Click(tasks.options[static_cast<size_t>(c.option)]);
    // The limit is three times the expected count, 45 frames for the 0.25 hold, so a late entry
    // fails the upper bound with its real frame number instead of a bare -1.
    const int frames = FramesToEntry(3 * c.frames);
    EXPECT_GE(frames, c.frames - 1);
    EXPECT_LE(frames, c.frames + 1);

    EXPECT_EQ(Slot(0), std::string(1, letter)) << "the chosen letter, not the revealed one";
    EXPECT_EQ(Slot(1), "");
    EXPECT_EQ(Question(), 1);
    // The option is fixed by the case but the revealed letter is not, so the entry may be right or
    // wrong. The expected score is worked out from the two letters.
    EXPECT_EQ(Correct(), revealed == letter ? 1 : 0);
    EXPECT_EQ(Wrong(), revealed == letter ? 0 : 1);
    EXPECT_EQ(tasks.count->text(), "1 / 10");
    // The letter display is blanked with a single space, not an empty string.
    EXPECT_EQ(tasks.answerText->text(), " ");
    EXPECT_TRUE(SoundPlaying("Answered"));
    EXPECT_TRUE(tasks.noAnswerTitle->activeSelf());
    EXPECT_TRUE(tasks.pad->activeSelf()) << "the phone's keys come back";
    EXPECT_TRUE(OptionsHidden());
    // With the completed search cleared, the next entry needs a new reveal.
    EXPECT_FALSE(KeySearching::keyComplete);
    EXPECT_FALSE(Field<bool>(*tasks.sheet, "cheated"));
    EXPECT_TRUE(NothingHeld());
    EXPECT_FALSE(PlayerMode::winCondition);
    // The phone starts a new search.
    engine.Frame();
    EXPECT_FALSE(KeySearching::randomize);
    EXPECT_EQ(Prompt(), "...");
  }
}

TEST_F(AnswerSheetTest, AHeldDigitKeyEntersAfterAboutHalfTheHoldTimeAndAnEarlyReleaseEntersNothing) {
  StartSheet();
  Reveal();
  // Released after 20 frames: two thirds of the doubled count, no entry.
  engine::Input::QueueKey(KeyCode::Alpha1, true);
  engine.RunFrames(20);
  engine::Input::QueueKey(KeyCode::Alpha1, false);
  // 90 frames is well past the 60 that a full one-second hold takes, so this also shows that a
  // released key does not run on by itself as a tapped button does.
  EXPECT_EQ(FramesToEntry(90), -1);
  EXPECT_EQ(Question(), 0);
  EXPECT_EQ(Slot(0), "");
  EXPECT_TRUE(NothingHeld()) << "the release resets the timer";
  EXPECT_TRUE(Field<bool>(*tasks.sheet, "cheated")) << "the answer stays revealed";

  // Held again from nothing: about half of the hold time.
  engine::Input::QueueKey(KeyCode::Alpha1, true);
  // Two additions of 1/60 a frame fill a hold time of 1.0 in about 30 frames, which the bounds
  // below surround.
  const int frames = FramesToEntry(90);
  engine::Input::QueueKey(KeyCode::Alpha1, false);
  // The queued release needs a frame to be taken in before the held state is checked.
  engine.Frame();
  // Two additions a frame; float sums of 1/60 may need a frame more.
  EXPECT_GE(frames, 29);
  EXPECT_LE(frames, 33);
  EXPECT_EQ(Slot(0), "A");
  EXPECT_TRUE(NothingHeld());
}

TEST_F(AnswerSheetTest, ASecondOptionWhileOneIsHeldDoesNothing) {
  enum Via { kButton, kKey };
  struct Case {
    Via first, second;
  };
  // Buttons and keys fill their holds at different speeds, so all four orders are tried.
  const Case cases[] = {{kButton, kButton}, {kButton, kKey}, {kKey, kKey}, {kKey, kButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.first == kButton ? "button" : "key") << " then "
                                    << (c.second == kButton ? "button" : "key"));
    engine::TypeRegistry::Get().ResetStatics();
    StartSheet();
    RevealAndFaceSheet();
    if (c.first == kButton)
      Click(tasks.options[0]);
    else
      engine::Input::QueueKey(KeyCode::Alpha1, true);
    // Long enough for the first hold to be under way, yet short of the 30 or so frames that even a
    // key needs.
    engine.RunFrames(10);
    if (c.second == kButton)
      Click(tasks.options[1]);
    else
      engine::Input::QueueKey(KeyCode::Alpha2, true);
    // Counting starts ten frames into the first hold, so about 50 more are expected for a button
    // and 20 for a key. The check below adds the ten back.
    const int frames = FramesToEntry(90);
    EXPECT_GT(frames, 0);
    // The first one's own pace: the second neither entered nor sped it up.
    EXPECT_GE(frames + 10, c.first == kButton ? 59 : 29);
    // Both keys are released whichever pair was used, so no key stays down into the wait below or
    // the next case.
    engine::Input::QueueKey(KeyCode::Alpha1, false);
    engine::Input::QueueKey(KeyCode::Alpha2, false);
    // Twice the frames of a full hold: had the second option been left pending, it would show up
    // here as a second entry.
    engine.RunFrames(120);
    EXPECT_EQ(Question(), 1);
    EXPECT_EQ(Slot(0), "A");
    EXPECT_EQ(Slot(1), "");
    EXPECT_TRUE(NothingHeld());
  }
}

TEST_F(AnswerSheetTest, DigitKeysNeedTheSheetViewAndARevealedAnswer) {
  struct Case {
    const char* name;
    View view;
    bool reveal;
    bool enteredBefore;
  };
  const Case cases[] = {
      {"sheet view, nothing revealed", View::Sheet, false, false},
      {"phone view, revealed", View::Phone, true, false},
      {"free look, revealed", View::FreeLook, true, false},
      {"sheet view, after an entry", View::Sheet, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    StartSheet();
    if (c.enteredBefore) Answer('B');
    // The baseline is 1 in the case with an earlier entry and 0 in the others, so the checks below
    // compare with it and not with a fixed number.
    const int question = Question();
    GoTo(c.view);
    if (c.reveal) Reveal();
    // All four digits are tried, so the result does not hang on which letter was revealed.
    for (int key = 0; key < 4; ++key) HoldDigit(key, 90);
    EXPECT_EQ(Question(), question);
    // Turned to the sheet with an answer revealed, the same key enters it.
    if (c.reveal) {
      GoTo(View::Sheet);
      // Digit index 2 stands for 'C'. This shows that the reveal was still good and only the view
      // had held the entry back.
      HoldDigit(2);
      EXPECT_EQ(Question(), question + 1);
      EXPECT_EQ(Slot(question), "C");
    }
  }
}

TEST_F(AnswerSheetTest, EachEntryIsScoredAgainstItsRevealAndWrittenAsChosen) {
  StartSheet(10);
  // Three right and three wrong, mixed: the wrong ones stay below the five that would end the exam
  // before the sixth entry.
  const bool right[] = {true, false, false, true, true, false};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << i + 1);
    const char revealed = Reveal();
    const char chosen = right[i] ? revealed : OtherThan(revealed);
    // Stops an "Answered" sound left from the previous entry from satisfying the check below.
    Silence();
    // Keys are given as an index from 'A', so a chosen 'C' holds digit 2.
    HoldDigit(chosen - 'A');
    ASSERT_EQ(Question(), i + 1);
    EXPECT_EQ(Slot(i), std::string(1, chosen));
    EXPECT_EQ(tasks.count->text(), std::to_string(i + 1) + " / 10");
    EXPECT_EQ(Correct() + Wrong(), Question());
    EXPECT_TRUE(SoundPlaying("Answered"));
  }
  EXPECT_EQ(Correct(), 3);
  EXPECT_EQ(Wrong(), 3);
  EXPECT_FALSE(PlayerMode::isGameOver);
  // While the exam runs the result lines are left alone.
  EXPECT_EQ(tasks.answered->text(), "");
  EXPECT_EQ(tasks.correct->text(), "");
}

TEST_F(AnswerSheetTest, ASecondRevealReplacesTheShownLetter) {
  StartSheet();
  const char first = Reveal();
  char second = first;
  // A new reveal may show the same letter again, which would prove nothing, so up to 20 are tried.
  // The ASSERT ends the test if none differed.
  for (int i = 0; i < 20 && second == first; ++i) second = Reveal();
  ASSERT_NE(second, first);
  HoldDigit(second - 'A');
  EXPECT_EQ(Correct(), 1) << "scored against the letter shown last";
  EXPECT_EQ(Wrong(), 0);
}

TEST_F(AnswerSheetTest, TheLastEntryWinsHoweverManyAnswersWereRight) {
  struct Case {
    int slots;
    int rightAnswers;
  };
  // No case has more than four wrong answers (4 - 0 and 5 - 1 are the highest), so the loss on the
  // fifth cannot get in before the win.
  for (const Case c : {Case{4, 0}, Case{4, 4}, Case{1, 1}, Case{5, 1}}) {
    SCOPED_TRACE(testing::Message() << c.slots << " slots, " << c.rightAnswers << " right");
    engine::TypeRegistry::Get().ResetStatics();
    StartSheet(c.slots);
    for (int i = 0; i < c.slots; ++i) {
      EXPECT_FALSE(PlayerMode::winCondition) << "before entry " << i + 1;
      const char revealed = Reveal();
      // The right answers come first and the wrong ones after: with 5 slots and 1 right, entry 1
      // matches its reveal and entries 2 to 5 do not.
      HoldDigit((i < c.rightAnswers ? revealed : OtherThan(revealed)) - 'A');
      ASSERT_EQ(Question(), i + 1);
    }
    EXPECT_TRUE(PlayerMode::winCondition);
    EXPECT_FALSE(PlayerMode::isGameOver);
    // The entry sets the flag at once; the win screen and result lines are checked a frame later.
    engine.Frame();
    EXPECT_TRUE(exam.win->activeSelf());
    const std::string n = std::to_string(c.slots);
    EXPECT_EQ(tasks.answered->text(), "已回答：" + n + "/" + n);
    EXPECT_EQ(tasks.correct->text(), "正确：" + std::to_string(c.rightAnswers) + "/" + n);
  }
}

TEST_F(AnswerSheetTest, TheFifthWrongAnswerLosesAndKeepsTheExamLostEvenOnTheLastSlot) {
  // With 10 slots the fifth wrong answer falls mid-sheet. With 5 it also fills the last slot,
  // where the win and the loss compete.
  for (int slots : {10, 5}) {
    SCOPED_TRACE(testing::Message() << slots << " slots");
    engine::TypeRegistry::Get().ResetStatics();
    StartSheet(slots);
    for (int i = 0; i < 5; ++i) {
      EXPECT_FALSE(PlayerMode::isGameOver) << "after " << i << " wrong";
      const char revealed = Reveal();
      HoldDigit(OtherThan(revealed) - 'A');
      ASSERT_EQ(Question(), i + 1);
    }
    ASSERT_EQ(Wrong(), 5);
    EXPECT_TRUE(PlayerMode::isGameOver);
    EXPECT_FALSE(PlayerMode::winCondition) << "a loss, with no win raised first";
    engine.RunFrames(5);
    EXPECT_FALSE(exam.win->activeSelf());
    // Time keeps running after a loss, unlike after a win, which freezes the game.
    EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
    // Clearing the loss elsewhere does not undo it.
    PlayerMode::isGameOver = false;
    // The wrong count is still five, and a single frame is enough for the flag to be raised again.
    engine.Frame();
    EXPECT_TRUE(PlayerMode::isGameOver);
    EXPECT_FALSE(PlayerMode::winCondition);
  }
}

TEST_F(AnswerSheetTest, TheResultLinesAreRewrittenEveryFrameWhileTheExamIsOver) {
  StartSheet(10);
  // Five right and two wrong make seven entries, which the result lines give as 7/10 and 5/10. Two
  // wrong answers do not end the exam, so the test can end it by hand.
  const bool right[] = {true, true, false, true, false, true, true};
  for (bool r : right) {
    const char revealed = Reveal();
    HoldDigit((r ? revealed : OtherThan(revealed)) - 'A');
  }
  ASSERT_EQ(Question(), 7);
  EXPECT_EQ(tasks.answered->text(), "");
  // Caught by the teacher.
  PlayerMode::isGameOver = true;
  engine.Frame();
  EXPECT_EQ(tasks.answered->text(), "已回答：7/10");
  EXPECT_EQ(tasks.correct->text(), "正确：5/10");
  // Overwriting both texts tells a rewrite on each frame from a single write when the exam ended.
  tasks.answered->SetText("x");
  tasks.correct->SetText("y");
  engine.Frame();
  EXPECT_EQ(tasks.answered->text(), "已回答：7/10");
  EXPECT_EQ(tasks.correct->text(), "正确：5/10");
}

TEST_F(AnswerSheetTest, NoAnswerIsEnteredPastTheLastSlot) {
  StartSheet(2);
  Answer('A');
  Answer('B');
  ASSERT_TRUE(PlayerMode::winCondition);
  // 'A' and 'B' are entered whatever was revealed, so the score is not known beforehand and is
  // saved for comparison.
  const int correct = Correct();
  // Called directly, because the frozen game would keep a hold from getting this far. Both slots
  // are full, so the calls must leave the texts, count and score as they are.
  tasks.sheet->CheckAnswer('C');
  tasks.sheet->QuestionAnswer('D');
  EXPECT_EQ(Question(), 2);
  EXPECT_EQ(Correct(), correct);
  EXPECT_EQ(Correct() + Wrong(), 2);
  EXPECT_EQ(Slot(0), "A");
  EXPECT_EQ(Slot(1), "B");
  EXPECT_EQ(tasks.count->text(), "2 / 2");
  // The win froze the game: no hold completes either.
  engine.Frame();
  // Asks for a reveal first, so that the click below does not fail merely for want of a revealed
  // answer.
  tasks.search->GetAnswer();
  engine.Frame();
  Click(tasks.options[2]);
  EXPECT_EQ(FramesToEntry(120), -1);
}

TEST_F(AnswerSheetTest, MissingSceneDataIsReportedOnceAndOnlyItsStepIsSkipped) {
  struct Case {
    const char* field;
    std::function<void(Tasks&)> leaveOut;
    // Slots a digit-key entry can reach afterwards.
    int slots = 10;
  };
  // The first case leaves nothing out and is the control: it must log no error. Its empty name
  // also selects the expected error count at the end of the loop.
  const Case cases[] = {
      {"", {}},
      {"answerText", [](Tasks& t) { t.sheet->answerText = nullptr; }},
      {"answerResult", [](Tasks& t) { t.sheet->answerResult = nullptr; }},
      {"correctResult", [](Tasks& t) { t.sheet->correctResult = nullptr; }},
      {"questionsNumber", [](Tasks& t) { t.sheet->questionsNumber = nullptr; }},
      {"letterSlots element 1", [](Tasks& t) { t.sheet->letterSlots[1] = nullptr; }},
      {"letterSlots", [](Tasks& t) { t.sheet->letterSlots.clear(); }, 0},
      {"answer", [](Tasks& t) { t.sheet->answer = nullptr; }},
      {"child 2",
       [](Tasks& t) {
         // A holder whose option C is a plain object: A, B and D stay wired.
         GameObject* holder = GameObject::Create("Options");
         // The children are made in option order, so index 2 is option C and is the one named in
         // the report.
         for (int i = 0; i < 4; ++i) {
           GameObject* o = GameObject::Create("Option", &holder->transform());
           if (i != 2) o->AddComponent<engine::ui::Button>();
         }
         t.sheet->answer = holder;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.field ? c.field : "nothing missing");
    engine::TypeRegistry::Get().ResetStatics();
    // Created before the scene loads, so that what is reported at start is captured.
    engine::LogCapture log;
    TaskOptions o;
    o.tweak = c.leaveOut;
    LoadTasks(o);
    ExpectReported(log, "PlayerSeat", c.field);
    // The keys enter answers whatever is missing, and the exam ends as before.
    tasks.search->GetAnswer();
    engine.Frame();
    // Writes to slot 0, so the case with a null element 1 still has a slot to fill. Only the
    // cleared list leaves nowhere to write.
    HoldDigit(0);
    EXPECT_EQ(Question(), c.slots > 0 ? 1 : 0);
    if (c.slots > 0) {
      EXPECT_EQ(Slot(0), "A");
    }
    PlayerMode::isGameOver = true;
    engine.RunFrames(3);
    // The capture has run since before loading, so this is the total: an error repeated by the
    // entry or by the three frames of result lines would push it above 1.
    EXPECT_EQ(log.Count(LogLevel::Error), *c.field ? 1 : 0) << "no more errors in play";
  }
}

TEST_F(AnswerSheetTest, OptionButtonsNotWiredDoNothingWhileTheKeysStillWork) {
  TaskOptions o;
  o.tweak = [](Tasks& t) { t.sheet->answer = nullptr; };
  engine::LogCapture log;
  LoadTasks(o);
  RevealAndFaceSheet();
  Click(tasks.options[0]);
  // Twice the frames of a one-second hold, so a click that had started one would have entered by
  // now.
  EXPECT_EQ(FramesToEntry(120), -1);
  HoldDigit(3);
  EXPECT_EQ(Slot(0), "D");
  // The option buttons the player view shows are not hidden by the entry.
  EXPECT_TRUE(OptionsShown());
}

}  // namespace
}  // namespace gametest
