// RandomAnswer: the reveal, the option holds (buttons and keys 1 to 4), scoring and the sheet.
#include "game/RandomAnswer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/KeyBindings.h"
#include "game/KeySearching.h"
#include "game/PlayerMode.h"
#include "game/SoundManager.h"

#include <string>

namespace game {

using engine::KeyCode;
using engine::Log;

namespace {
// Runs the sheet one question at a time: a reveal request draws a letter, a clicked button or a
// held key writes the player's letter into the next slot, and the tally ends the exam. Start sizes
// the timers and wires the buttons; Update reads the keys, then serves `generate`, then tests for
// the loss. Both kinds of input start HoldAnswer, which goes through CheckAnswer to QuestionAnswer
// once the hold is complete. The outcome leaves through PlayerMode's static flags, and
// KeySearching's static flags start the next search.
constexpr char16_t kOptions[] = {u'A', u'B', u'C', u'D'};
constexpr int kWrongToLose = 5;

// The narrowing to char keeps only one byte, which is enough for the ASCII letters of kOptions.
std::string Letter(char16_t c) { return std::string(1, static_cast<char>(c)); }
engine::GameObject* Child(engine::GameObject* o, int i) {
  engine::Transform* t = o ? o->transform().GetChild(i) : nullptr;
  return t ? &t->gameObject() : nullptr;
}
}  // namespace

void RandomAnswer::SetText(engine::ui::Text* label, const std::string& text) {
  if (label) label->SetText(text);
}

// Shows the answers written so far, not the number of the current question: ten slots start at "0
// / 10".
void RandomAnswer::ShowCount() { SetText(questionsNumber, std::to_string(question) + " / " + std::to_string(questionCount())); }

void RandomAnswer::Start() {
  answerHeld.fill(false);
  // CheckInput and HoldAnswer index this vector with 0 to 3, and it is empty until here, so it is
  // sized before a button is wired.
  timers.assign(4, 0.0f);
  for (size_t i = 0; i < letterSlots.size(); ++i)
    if (!letterSlots[i]) Require(letterSlots[i], fmt::format("letterSlots element {}", i));  // the name is made only when missing
  if (letterSlots.empty()) Log::Error("RandomAnswer on '{}': letterSlots is empty", gameObject().path());
  Require(answerText, "answerText");
  Require(answerResult, "answerResult");
  Require(correctResult, "correctResult");
  Require(questionsNumber, "questionsNumber");
  ShowCount();
  // Without the buttons only the clicks are lost; Update still takes the option keys.
  if (!Require(answer, "answer", "the option buttons are not wired")) return;
  for (int i = 0; i < 4; ++i) {
    auto* button = engine::ui::Button::OnChild(answer, i);
    if (!button) {
      Log::Error("RandomAnswer on '{}': answer '{}' has no button at child {}", gameObject().path(), answer->path(), i);
      continue;
    }
    // `i` is captured by value, so each listener keeps its own option: child 2 answers with 'C'.
    button->onClick.AddListener(*this, [this, i] { clickAnswer(i, kOptions[i]); });
  }
}

void RandomAnswer::Update() {
  // The reveal is served further down, so the keys open on the frame after it.
  if (PlayerMode::isFacingSheet && cheated) {
    const GameAction keys[] = {GameAction::Option1, GameAction::Option2, GameAction::Option3, GameAction::Option4};
    for (int i = 0; i < 4; ++i) CheckInput(KeyBindings::Key(keys[i]), i, kOptions[i]);
  }
  if (generate) {
    cheated = true;
    GenerateRandomLetter();
    // One request gives one draw; left set, it would replace the letter on every frame.
    generate = false;
  }
  if (PlayerMode::isGameOver || PlayerMode::winCondition) {
    const std::string n = std::to_string(questionCount());
    SetText(answerResult, "已回答：" + std::to_string(question) + "/" + n);
    SetText(correctResult, "正确：" + std::to_string(correct) + "/" + n);
  }
  // Tested after the result texts, so a loss by wrong answers fills them in on the next Update.
  if (wrong >= kWrongToLose) PlayerMode::isGameOver = true;
}

bool RandomAnswer::AnyAnswerHeld() const {
  for (bool held : answerHeld)
    if (held) return true;
  return false;
}

// No key release ends a clicked hold, so it runs to holdTime by itself.
void RandomAnswer::clickAnswer(int index, char16_t answerChar) {
  if (index < 0 || index >= 4 || AnyAnswerHeld()) return;
  StartSequence(HoldAnswer(index, answerChar));
}

void RandomAnswer::CheckInput(KeyCode keyCode, int index, char16_t answerChar) {
  if (engine::Input::GetKeyDown(keyCode)) {
    if (!AnyAnswerHeld()) StartSequence(HoldAnswer(index, answerChar));
  } else if (engine::Input::GetKey(keyCode)) {
    if (!answerHeld[index] && !AnyAnswerHeld()) answerHeld[index] = true;
    if (answerHeld[index]) timers[index] += engine::Time::deltaTime;
  } else if (engine::Input::GetKeyUp(keyCode)) {
    // An early release cancels: HoldAnswer finds the flag down and the timer at 0, and writes
    // nothing.
    answerHeld[index] = false;
    timers[index] = 0;
  }
}

// For a click with holdTime 1 and frames of 0.25 s, four passes bring the timer to 1, and the
// letter is written on the frame after the fourth.
engine::Sequence RandomAnswer::HoldAnswer(int index, char16_t answerChar) {
  answerHeld[index] = true;
  while (answerHeld[index] && timers[index] < holdTime) {
    timers[index] += engine::Time::deltaTime;
    co_await engine::NextFrame{};
  }
  if (timers[index] >= holdTime) CheckAnswer(answerChar);
  answerHeld[index] = false;
  // A timer left at holdTime would complete this option's next hold at once.
  timers[index] = 0;
}

void RandomAnswer::GenerateRandomLetter() {
  randomLetter = kOptions[engine::Random::Range(0, 4)];
  SetText(answerText, "答案是： \n" + Letter(randomLetter));
  if (noAnswerTitle) noAnswerTitle->SetActive(false);
}

void RandomAnswer::CheckAnswer(char16_t chosenLetter) {
  // The sheet takes no answer past its last slot.
  if (question >= questionCount()) return;
  SetText(answerText, " ");
  if (chosenLetter == randomLetter)
    ++correct;
  else
    ++wrong;
  QuestionAnswer(chosenLetter);
}

void RandomAnswer::QuestionAnswer(char16_t chosenLetter) {
  if (question >= questionCount()) return;
  // `question` is the index of the next free slot, so it is used before it goes up.
  SetText(letterSlots[question], Letter(chosenLetter));
  ++question;
  if (puzzle) puzzle->SetActive(true);
  KeySearching::randomize = true;
  KeySearching::keyComplete = false;
  cheated = false;
  ShowCount();
  SoundManager::PlayInScene("Answered");
  if (noAnswerTitle) noAnswerTitle->SetActive(true);
  // keyComplete was set to false above, so this hides the options.
  for (int i = 0; i < 4; ++i)
    if (engine::GameObject* option = Child(answer, i)) option->SetActive(KeySearching::keyComplete);
  // A fifth wrong answer loses even when it fills the last slot: no win to show first.
  if (question >= questionCount() && wrong < kWrongToLose) PlayerMode::winCondition = true;
}

void RandomAnswer::Reflect(engine::TypeBuilder<RandomAnswer>& t) {
  // answerHeld is handed out as a copied vector, so it can be read here but not set.
  t.Static("generate", &RandomAnswer::generate)
      .Field("letterSlots", &RandomAnswer::letterSlots)
      .Field("answerText", &RandomAnswer::answerText)
      .Field("answerResult", &RandomAnswer::answerResult)
      .Field("correctResult", &RandomAnswer::correctResult)
      .Field("puzzle", &RandomAnswer::puzzle)
      .Field("questionsNumber", &RandomAnswer::questionsNumber)
      .Field("noAnswerTitle", &RandomAnswer::noAnswerTitle)
      .Private("randomLetter", &RandomAnswer::randomLetter)
      .Private("question", &RandomAnswer::question)
      .Private("cheated", &RandomAnswer::cheated)
      .Field("answer", &RandomAnswer::answer)
      .Field("holdTime", &RandomAnswer::holdTime)
      .ReadOnly("answerHeld", [](const RandomAnswer& r) { return std::vector<bool>(r.answerHeld.begin(), r.answerHeld.end()); })
      .Private("timers", &RandomAnswer::timers)
      .Private("correct", &RandomAnswer::correct)
      .Private("wrong", &RandomAnswer::wrong);
}

}  // namespace game
