// KeySearching: the phone's quick-time key search, on "PhoneCam". While the player looks down,
// a letter out of W, A, S, D is shown after a short random wait and must be pressed (the
// letter is shown as the label of the key the player has bound to it); a wrong
// key brings up a red Q to press; after maxKey right letters a green E completes the search
// and reveals the current question's answer on the sheet. It also holds the class-wide
// request flags that the sheet and the player view share with it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"
#include "game/KeyBindings.h"

#include <cstdint>
#include <string>

namespace engine {
namespace ui {
class Slider;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class KeySearching : public engine::Behaviour {
 public:
  // A new key search is wanted (raised at scene start and after every written answer).
  static inline bool randomize = true;
  // The key search is complete: the sheet's option buttons may be used.
  static inline bool keyComplete = false;

  // Authored with the scene.
  engine::Ref<engine::ui::Text> letterText;
  engine::Ref<engine::GameObject> keyboardObject;
  engine::Ref<engine::ui::Slider> searchBar;
  engine::Ref<engine::GameObject> qte;
  int maxKey = 10;

  void Start() override;
  void Update() override;

  // Completes the search at once, without keys (the answer reward).
  void GetAnswer();
  void GenerateRandomLetter();
  void CheckAnswer(char16_t chosenLetter);
  void AnswerFalse();
  void KeyEnter();
  engine::Sequence WaittoGenerate();

  static void Reflect(engine::TypeBuilder<KeySearching>& t);

 private:
  void CompleteSearch();
  // The red Q is up: a wrong key was judged and no new letter is being prepared yet.
  bool RedQShowing() const { return !keyAnswer && !waitKey; }
  void PressQ();
  void PressLetter(char16_t letter);
  void PressE();
  void ShowPrompt(const std::string& text, const engine::Color& colour);
  // Shows a letter of the search as the label of the key bound to it.
  void ShowLetter(char16_t letter, const engine::Color& colour);
  static GameAction LetterAction(char16_t letter);

  int generateCount = 0;
  char16_t correctKey = u'W';
  bool keyAnswer = true;
  bool keyEnter = false;
  bool waitKey = false;
  bool wrongAnswer = false;
  // The running letter sequence, stopped before another starts.
  engine::SequenceHandle letterSequence;
  // The letter the prompt shows (0 for "..."), and the settings it was labelled with.
  char16_t shownLetter = 0;
  uint64_t shownAt = 0;
};

}  // namespace game
