// RandomAnswer: the answer sheet on the desk. A completed key search reveals the current
// question's answer (drawn at random); the player holds one of four options to write a letter
// into the next slot, scored against the revealed one. Five wrong answers lose the exam; a
// full sheet wins it. It also holds the class-wide reveal request.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/ReflectFwd.h"

#include <array>
#include <vector>

namespace engine::ui {
class Text;
}

namespace game {

class RandomAnswer : public engine::Behaviour {
 public:
  // The key search finished: draw and show the answer on the next frame.
  static inline bool generate = false;

  // Authored with the scene.
  std::vector<engine::Ref<engine::ui::Text>> letterSlots;
  engine::Ref<engine::ui::Text> answerText;
  engine::Ref<engine::ui::Text> answerResult;
  engine::Ref<engine::ui::Text> correctResult;
  engine::Ref<engine::GameObject> puzzle;
  engine::Ref<engine::ui::Text> questionsNumber;
  engine::Ref<engine::GameObject> noAnswerTitle;
  engine::Ref<engine::GameObject> answer;
  float holdTime = 1.0f;

  void Start() override;
  void Update() override;

  void clickAnswer(int index, char16_t answerChar);
  void CheckInput(engine::KeyCode keyCode, int index, char16_t answerChar);
  bool AnyAnswerHeld() const;
  void GenerateRandomLetter();
  void CheckAnswer(char16_t chosenLetter);
  void QuestionAnswer(char16_t chosenLetter);

  int wrongCount() const { return wrong; }

  static void Reflect(engine::TypeBuilder<RandomAnswer>& t);

 private:
  engine::Sequence HoldAnswer(int index, char16_t answerChar);
  int questionCount() const { return static_cast<int>(letterSlots.size()); }
  void ShowCount();
  static void SetText(engine::ui::Text* label, const std::string& text);

  char16_t randomLetter = 0;
  int question = 0;
  bool cheated = false;
  std::array<bool, 4> answerHeld{};
  std::vector<float> timers;
  int correct = 0;
  int wrong = 0;
};

}  // namespace game
