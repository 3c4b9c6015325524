// A bot that plays the shipped first exam headless, through console commands only, the way a
// player would: it looks down at the phone, presses the letter the prompt shows (Q after a
// miss, E at the end), closes the sponsor by holding E, turns to the sheet, holds the option of
// the revealed letter, and hides at the sheet while the teacher is near. It reads what the
// screen shows and sets nothing of the exam but the teacher's pressure thresholds, so that no
// anomaly comes up: every question is answered by the rules alone.
#include "GameFixture.h"

#include "engine/console/Console.h"
#include "engine/runtime/ConsoleCommands.h"
#include "engine/scene/SceneLoader.h"

#include <string>

namespace gametest {
namespace {

class ExamBotTest : public GameTest {
 protected:
  ExamBotTest() {
    engine::RegisterConsoleCommands();
    engine::SceneLoader::Install(engine);
  }

  void Do(const std::string& line) {
    engine::ConsoleResult r = console.Execute(line);
    ASSERT_EQ(r.exitCode, 0) << line << ": " << r.error;
    ASSERT_TRUE(r.error.empty()) << line << ": " << r.error;
  }
  // The value `get` prints, quotes taken off.
  std::string Get(const std::string& target) {
    engine::ConsoleResult r = console.Execute("get " + target);
    EXPECT_EQ(r.exitCode, 0) << target << ": " << r.error;
    if (r.output.empty()) return {};
    std::string value = r.output.back().substr(r.output.back().find(" = ") + 3);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  bool Is(const std::string& target) { return Get(target) == "true"; }
  void Frames(int n) { Do("frames " + std::to_string(n)); }

  bool TeacherNear() { return std::stof(Get("NearTeacher:FoundOutTrigger.targetIntensity")) > 0; }
  bool Over() { return Is("PlayerMode.isGameOver") || Is("PlayerMode.winCondition"); }

  // From the sheet or the phone to free look, and on to the phone or the sheet.
  void ToFreeLook() {
    if (Is("PlayerMode.isFacingSheet")) {
      Do("button down RIGHT");
      Frames(1);
      Do("button up RIGHT");
    } else if (Is("PlayerMode.isFacingDown")) {
      Do("tap Space");
    }
    Frames(30);
  }
  void ToPhone() {
    if (Is("PlayerMode.isFacingDown")) return;
    ToFreeLook();
    Do("tap Space");
    Frames(30);
  }
  void ToSheet() {
    if (Is("PlayerMode.isFacingSheet")) return;
    ToFreeLook();
    Do("click Canvas/Guide_Idle/Btn_Sheet");
    Frames(32);
  }
  // At the sheet until the teacher has walked away again.
  void WaitOutTheTeacher() {
    ++timesHidden;
    ToSheet();
    for (int i = 0; i < 60 && TeacherNear(); ++i) Frames(10);
  }

  // One key search, pressing what the phone shows.
  void SearchOnThePhone() {
    for (int step = 0; step < 2000 && !Is("KeySearching.keyComplete") && !Over(); ++step) {
      if (TeacherNear()) {
        WaitOutTheTeacher();
        continue;
      }
      ToPhone();
      if (Is("ShowSponsor.showSponsor")) {
        ++sponsorsClosed;
        Do("key down E");
        Frames(66);
        Do("key up E");
        Frames(1);
        continue;
      }
      if (Is("PhoneCam:KeySearching.waitKey")) {
        Frames(1);
        continue;
      }
      Do("tap " + Get("PhoneCam:KeySearching.correctKey"));
      Frames(2);
    }
  }

  engine::Console console;
  int sponsorsClosed = 0;
  int timesHidden = 0;
};

TEST_F(ExamBotTest, PlaysTheFirstExamToAWinByTheRules) {
  Do("seed 7");
  Do("load Level_1");
  Frames(40);
  // No facing-down timer and no key-press threshold: the teacher patrols and only the sponsor
  // brings it over.
  for (const char* line : {"set Teacher:TeacherController.minTriggerSc 100000",
                           "set Teacher:TeacherController.maxTriggerSc 100000", "set Teacher:TeacherController.triggerKey 100000"})
    Do(line);
  // The pointer is freed first, as a player does to use the buttons.
  Do("tap E");
  Frames(2);
  const int questions = 10;
  for (int q = 0; q < questions && !Over(); ++q) {
    SCOPED_TRACE("question " + std::to_string(q + 1));
    SearchOnThePhone();
    ASSERT_TRUE(Is("KeySearching.keyComplete")) << "the key search did not complete";
    ToSheet();
    Frames(2);
    const std::string letter = Get("PlayerSeat/Sheet:RandomAnswer.randomLetter");
    const std::string key = std::string(1, static_cast<char>('1' + (letter[0] - 'A')));
    // The console prints the line break escaped.
    ASSERT_EQ(Get("Canvas/QteCanvas/AnswerText:Text.text"), "答案是： \\n" + letter);
    Do("key down " + key);
    Frames(45);
    Do("key up " + key);
    Frames(2);
    EXPECT_EQ(Get("PlayerSeat/Sheet/SheetCanvas/Slot" + std::to_string(q + 1) + ":Text.text"), letter);
    EXPECT_EQ(Get("PlayerSeat/Sheet/SheetCanvas/Count:Text.text"), std::to_string(q + 1) + " / 10");
  }
  // A whole exam on the phone is long enough for the sponsor, and its approach sent the bot to
  // the sheet.
  EXPECT_GE(sponsorsClosed, 1);
  EXPECT_GE(timesHidden, 1);
  EXPECT_TRUE(Is("PlayerMode.winCondition"));
  EXPECT_FALSE(Is("PlayerMode.isGameOver"));
  Frames(60);
  EXPECT_EQ(Get("Canvas/Result/Answered:Text.text"), "已回答：10/10");
  EXPECT_EQ(Get("Canvas/Result/Correct:Text.text"), "正确：10/10");
  EXPECT_EQ(Get("Canvas/Result/TimeLeft:Text.text").rfind("剩余时间：1", 0), 0u) << "more than ten minutes left";
}

}  // namespace
}  // namespace gametest
