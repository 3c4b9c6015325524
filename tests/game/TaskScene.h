// Test support: the exam scene of ExamScene.h with the exam's tasks added in code: the phone
// ("PhoneCam" with the key search, its pad and the sponsor pop-up), the answer sheet with its
// slots and result lines, and the countdown on "TimeCountdown"; and a fixture that drives them.
#pragma once

#include "ExamScene.h"

#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/KeySearching.h"
#include "game/RandomAnswer.h"
#include "game/ShowSponsor.h"
#include "game/SoundManager.h"
#include "game/Timer.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace gametest {

// Runs a callback in its first Update. Made the first object of the scene, so that in the first
// frame it runs after every Start and before any other Update: it sees the scene as set up.
class FirstUpdateProbe : public engine::Behaviour {
 public:
  std::function<void()> onFirstUpdate;
  void Update() override {
    if (done) return;
    done = true;
    if (onFirstUpdate) onFirstUpdate();
  }

 private:
  bool done = false;
};

// The task objects of a loaded scene, inactive ones included.
struct Tasks {
  GameObject* phoneCam = nullptr;
  game::KeySearching* search = nullptr;
  game::ShowSponsor* sponsor = nullptr;
  engine::ui::Text* letter = nullptr;
  engine::ui::Slider* searchBar = nullptr;
  // The pad, also the phone's keyboard object and the sheet's puzzle; buttons Q W E A S D.
  GameObject* pad = nullptr;
  std::array<GameObject*, 6> padButtons{};
  GameObject* sponsorPanel = nullptr;
  std::vector<GameObject*> sponsorContents;
  engine::ui::Slider* holdBar = nullptr;

  GameObject* seat = nullptr;
  game::RandomAnswer* sheet = nullptr;
  std::vector<engine::ui::Text*> slots;
  engine::ui::Text* answerText = nullptr;
  engine::ui::Text* answered = nullptr;
  engine::ui::Text* correct = nullptr;
  engine::ui::Text* count = nullptr;
  GameObject* noAnswerTitle = nullptr;
  // Children 0 to 3 of the sheet guide: the options A to D.
  std::array<GameObject*, 4> options{};

  GameObject* countdown = nullptr;
  game::Timer* timer = nullptr;
  engine::ui::Text* timerText = nullptr;
  engine::ui::Text* timeLeft = nullptr;
};

struct TaskOptions {
  ExamOptions exam = Defaults();
  int slots = 10;
  int maxKey = 10;
  int minutes = 15;
  // The pop-up stays away unless a case brings it on.
  float minSponsor = 1000;
  float maxSponsor = 1000;
  bool countdown = true;
  // Runs once the objects exist, before any of them wakes: the field values of a case.
  std::function<void(Tasks&)> tweak;
  // Runs in the first Update of the scene, before the tasks' own.
  std::function<void(Tasks&)> firstUpdate;

  static ExamOptions Defaults();
};

class TaskTest : public ExamTest {
 protected:
  TaskTest();
  ~TaskTest() override;

  // Builds "Level_1" with `options`, loads it and runs its first frame; then, with `settle`,
  // lets the glide to the sheet end.
  void LoadTasks(const TaskOptions& options = {}, bool settle = true);

  // After a load with a piece of scene data left out: one error line that names the object and
  // the field, or none when `field` is empty (nothing left out).
  static void ExpectReported(const engine::LogCapture& log, const char* object, const char* field) {
    if (*field) {
      EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, object)) << "names the object";
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, field)) << "names the field";
    } else {
      EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    }
  }

  // Registered fields, run-time ones included.
  template <typename T>
  T Field(engine::Component& c, std::string_view name) {
    return FieldOf(c, name).get<T>();
  }
  void SetFieldOf(engine::Component& c, std::string_view name, const Json& value);

  // The key search.
  std::string Prompt() const { return tasks.letter->text(); }
  char Expected() { return Field<std::string>(*tasks.search, "correctKey").at(0); }
  int Found() { return Field<int>(*tasks.search, "generateCount"); }
  bool Preparing() { return Field<bool>(*tasks.search, "waitKey"); }
  bool LetterWaiting() { return Field<bool>(*tasks.search, "keyAnswer"); }
  bool FinalPrompt() { return Field<bool>(*tasks.search, "keyEnter"); }
  static bool Complete() { return game::KeySearching::keyComplete; }
  static int Presses() { return GetStatic("TeacherController", "inputCount").get<int>(); }
  // Steps until a letter W, A, S or D waits for its key.
  void WaitForLetter();
  // Waits for the letter and presses its key, or another one.
  void PressRight();
  void PressWrong();
  // Right letters until the green E is up.
  void ReachFinalPrompt();
  static KeyCode KeyFor(char letter);

  // The sheet.
  // Completes the key search by the reward and runs the frame in which the sheet draws; the
  // revealed letter.
  char Reveal();
  char Revealed() const;
  // Holds the digit key of option `index` until an answer is entered (or `frames` pass).
  void HoldDigit(int index, int frames = 40);
  int Question() { return Field<int>(*tasks.sheet, "question"); }
  int Correct() { return Field<int>(*tasks.sheet, "correct"); }
  int Wrong() { return Field<int>(*tasks.sheet, "wrong"); }
  // Enters `letter` through a digit key after a reveal, in sheet view.
  void Answer(char letter);
  static char OtherThan(char letter) { return letter == 'A' ? 'B' : 'A'; }

  // Sounds on the surviving manager.
  engine::AudioSource* SoundSource(const std::string& name) const;
  bool SoundPlaying(const std::string& name) const;
  // Stops every sound, so that what plays afterwards was started afterwards.
  void Silence();

  Tasks tasks;
};

}  // namespace gametest
