// KeySearching: judging keys and pad presses, the letter sequence and completing the search.
#include "game/KeySearching.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/KeyBindings.h"
#include "game/PlayerMode.h"
#include "game/RandomAnswer.h"
#include "game/Settings.h"
#include "game/SoundManager.h"
#include "game/TeacherController.h"

#include <algorithm>
#include <functional>
#include <string>

namespace game {

using engine::Input;
using engine::Log;

namespace {
// Update pairs these by index with its array of actions, so the two orders must match.
constexpr char16_t kLetters[] = {u'W', u'A', u'S', u'D'};
const engine::Color kBlack{0, 0, 0, 1};
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kDarkGreen{0, 100.0f / 255.0f, 0, 1};
}  // namespace

void KeySearching::Start() {
  // The static flags outlive any one instance, so they are set afresh here; randomize makes the
  // first Update begin a search.
  randomize = true;
  keyComplete = false;
  keyEnter = false;
  if (searchBar) searchBar->SetValue(static_cast<float>(generateCount));
  Require(letterText, "letterText");
  Require(searchBar, "searchBar");
  if (!Require(qte, "qte", "the pad is not wired")) return;
  // Ordered by the pad's children: child 0 is Q, then W, E, A, S and D. Moving a button in the
  // scene means moving its handler here.
  const std::function<void()> handlers[] = {
      [this] { PressQ(); },          [this] { PressLetter(u'W'); }, [this] { PressE(); },
      [this] { PressLetter(u'A'); }, [this] { PressLetter(u'S'); }, [this] { PressLetter(u'D'); },
  };
  for (int i = 0; i < 6; ++i) {
    auto* button = engine::ui::Button::OnChild(qte, i);
    // A missing button costs only its own handler; the others are still wired.
    if (!button) {
      Log::Error("KeySearching on '{}': qte '{}' has no button at child {}", gameObject().path(), qte->path(), i);
      continue;
    }
    button->onClick.AddListener(*this, handlers[i]);
  }
}

void KeySearching::Update() {
  if (searchBar) searchBar->SetValue(static_cast<float>(generateCount));
  // The keys run the pad's handlers, so that both take the same guards.
  if (PlayerMode::isFacingDown) {
    // The letters stay W, A, S, D, Q and E; the key pressed for each is the player's.
    if (Input::GetKeyDown(KeyBindings::Key(GameAction::SearchE))) PressE();
    // At most one letter a frame, tested in this order.
    const GameAction keys[] = {GameAction::SearchW, GameAction::SearchA, GameAction::SearchS, GameAction::SearchD};
    for (int i = 0; i < 4; ++i)
      if (Input::GetKeyDown(KeyBindings::Key(keys[i]))) {
        PressLetter(kLetters[i]);
        break;
      }
    if (Input::GetKeyDown(KeyBindings::Key(GameAction::SearchQ))) PressQ();
  }
  // Keys rebound while a letter shows (from the pause): the prompt names the new key.
  if (shownLetter && shownAt != SettingsStore::version()) ShowLetter(shownLetter, letterText ? letterText->color() : kBlack);
  // Handled after the keys, so a request raised by now starts its search in this frame.
  // keyComplete is not touched here: while it stays true, PressE refuses to complete the new
  // search.
  if (randomize) {
    generateCount = 0;
    keyEnter = false;
    GenerateRandomLetter();
    randomize = false;
  }
}

// Q is the right key here, so CheckAnswer counts it as a hit, and the decrement takes that back.
// With generateCount at 4 it goes to 5 and returns to 4: a wrong key costs time but no progress.
void KeySearching::PressQ() {
  if (!PlayerMode::isFacingDown || !RedQShowing()) return;
  CheckAnswer(u'Q');
  generateCount = std::max(generateCount - 1, 0);
}

// Refused while the red Q is up, once the green E is up or the search is done, and during the wait
// before a letter, so such presses are not judged as wrong.
void KeySearching::PressLetter(char16_t letter) {
  if (!keyAnswer || !PlayerMode::isFacingDown || keyEnter || waitKey) return;
  CheckAnswer(letter);
}

// Does nothing before the green E, so an early E is not counted as a mistake; keyComplete stops a
// second press from completing the search again.
void KeySearching::PressE() {
  if (!keyAnswer || !PlayerMode::isFacingDown || !keyEnter || keyComplete) return;
  CompleteSearch();
}

void KeySearching::CompleteSearch() {
  RandomAnswer::generate = true;
  SoundManager::PlayInScene("Enter");
  if (keyboardObject) keyboardObject->SetActive(false);
  keyComplete = true;
}

// Raising keyEnter as KeyEnter does makes PressLetter refuse letters after the search was
// completed without keys.
void KeySearching::GetAnswer() {
  keyEnter = true;
  CompleteSearch();
}

void KeySearching::CheckAnswer(char16_t chosenLetter) {
  ++TeacherController::inputCount;
  if (chosenLetter != correctKey) {
    AnswerFalse();
    return;
  }
  SoundManager::PlayInScene("Key");
  // With maxKey 10, hits at counts 0 to 8 bring another letter and the hit at 9 brings the green
  // E. wrongAnswer sends the press of Q to the first branch even at 9, so that the Q cannot stand
  // in for the last letter.
  if (generateCount < maxKey - 1 || wrongAnswer) {
    ++generateCount;
    GenerateRandomLetter();
  } else {
    ++generateCount;
    KeyEnter();
  }
}

// Clearing keyAnswer while waitKey is false is what RedQShowing tests: letters are refused and
// only Q is taken. The next letter sequence clears wrongAnswer and sets keyAnswer again.
void KeySearching::AnswerFalse() {
  correctKey = u'Q';
  ShowLetter(u'Q', kRed);
  SoundManager::PlayInScene("Wrong");
  keyAnswer = false;
  wrongAnswer = true;
}

// keyAnswer stays true from the last letter, and PressE needs both it and keyEnter.
void KeySearching::KeyEnter() {
  correctKey = u'E';
  ShowLetter(u'E', kDarkGreen);
  keyEnter = true;
}

void KeySearching::GenerateRandomLetter() {
  // One letter sequence at a time: a second one would paint over the prompt when it ends.
  if (letterSequence) StopSequence(letterSequence);
  letterSequence = StartSequence(WaittoGenerate());
}

engine::Sequence KeySearching::WaittoGenerate() {
  ShowPrompt("...", kBlack);
  // Until the wait ends, this keeps PressLetter and PressQ from judging a key against the previous
  // correctKey.
  waitKey = true;
  wrongAnswer = false;
  co_await engine::WaitForSeconds{engine::Random::Range(0.1f, 1.0f)};
  waitKey = false;
  // Relies on the integer Range leaving out its upper end, since kLetters has indexes 0 to 3. The
  // same letter may come twice running.
  correctKey = kLetters[engine::Random::Range(0, 4)];
  ShowLetter(correctKey, kBlack);
  keyAnswer = true;
  // The sequence is at its end, so the handle is emptied and GenerateRandomLetter finds nothing to
  // stop.
  letterSequence = {};
}

void KeySearching::ShowPrompt(const std::string& text, const engine::Color& colour) {
  // Cleared before the check for a label, so Update does not relabel "..." as a letter when the
  // settings change.
  shownLetter = 0;
  if (!letterText) return;
  letterText->SetText(text);
  letterText->SetColor(colour);
}

void KeySearching::ShowLetter(char16_t letter, const engine::Color& colour) {
  ShowPrompt(KeyBindings::KeyLabel(LetterAction(letter)), colour);
  // Must follow ShowPrompt, which sets shownLetter to 0. The letter is kept rather than its label,
  // so that Update can look up the new key after a rebinding.
  shownLetter = letter;
  shownAt = SettingsStore::version();
}

GameAction KeySearching::LetterAction(char16_t letter) {
  switch (letter) {
    case u'W': return GameAction::SearchW;
    case u'A': return GameAction::SearchA;
    case u'S': return GameAction::SearchS;
    case u'D': return GameAction::SearchD;
    case u'Q': return GameAction::SearchQ;
    // Takes E, and also any letter not listed above.
    default: return GameAction::SearchE;
  }
}

void KeySearching::Reflect(engine::TypeBuilder<KeySearching>& t) {
  t.Static("randomize", &KeySearching::randomize)
      .Static("keyComplete", &KeySearching::keyComplete)
      .Field("letterText", &KeySearching::letterText)
      .Field("keyboardObject", &KeySearching::keyboardObject)
      .Field("searchBar", &KeySearching::searchBar)
      .Field("qte", &KeySearching::qte)
      .Field("maxKey", &KeySearching::maxKey)
      .Private("generateCount", &KeySearching::generateCount)
      .Private("correctKey", &KeySearching::correctKey)
      .Private("keyAnswer", &KeySearching::keyAnswer)
      .Private("keyEnter", &KeySearching::keyEnter)
      .Private("waitKey", &KeySearching::waitKey)
      .Private("wrongAnswer", &KeySearching::wrongAnswer)
      .Method("GetAnswer", &KeySearching::GetAnswer)
      .Method("GenerateRandomLetter", &KeySearching::GenerateRandomLetter)
      .Method("AnswerFalse", &KeySearching::AnswerFalse)
      .Method("KeyEnter", &KeySearching::KeyEnter);
}

}  // namespace game
