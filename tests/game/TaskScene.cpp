// The exam's tasks of the game tests, built in code beside the exam scene, and the helpers
// of their fixture.
#include "TaskScene.h"

#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace gametest {

namespace ui = engine::ui;

namespace {

// Creates the interface objects and game components of the tasks, wires them together, and steps
// the engine until a wanted state is reached. LoadTasks registers a builder that makes the exam
// scene first and then calls BuildTasks, which looks up objects of that scene and stores every new
// pointer in the fixture's `tasks`. The other helpers read those pointers and the components'
// registered fields, so they need a finished LoadTasks. Waiting is bounded by a number of frames,
// so a state that never comes gives a test failure and not an endless loop.
game::Sound Entry(const char* name, const char* clip, bool loop, bool music) {
  game::Sound s;
  s.name = name;
  s.audioClip = clip;
  s.loop = loop;
  s.BGMType = music;
  return s;
}

// A null parent makes a root object; otherwise the new object hangs below the parent's transform.
GameObject* Node(const char* name, GameObject* parent) {
  GameObject* o = GameObject::Create(name, parent ? &parent->transform() : nullptr);
  o->AddComponent<ui::RectTransform>().SetStretch();
  return o;
}

ui::Text* Label(const char* name, GameObject* parent, const char* text = "") {
  auto& label = Node(name, parent)->AddComponent<ui::Text>();
  label.SetText(text);
  return &label;
}

// `max` sets what a full bar means: the number of letters for the search, 1 for the hold, whose
// value is a share of the hold time.
ui::Slider* Bar(const char* name, GameObject* parent, float max) {
  auto& bar = Node(name, parent)->AddComponent<ui::Slider>();
  bar.SetMaxValue(max);
  bar.interactable = false;
  return &bar;
}

// The scene must already hold a root "Canvas" with a "Guide_Sheet" child that has at least four
// children, so BuildExamScene has to run first.
void BuildTasks(engine::Scene& scene, const TaskOptions& options, Tasks& t) {
  // The fixture reuses one Tasks for every load. Without the reset the lists would grow with each
  // load and keep pointers into the scene before.
  t = Tasks{};
  GameObject* canvas = scene.FindRoot("Canvas");
  Transform* sheetGuide = canvas->transform().Find("Guide_Sheet");
  for (int i = 0; i < 4; ++i) t.options[static_cast<size_t>(i)] = &sheetGuide->GetChild(i)->gameObject();

  // The phone's screen: the prompt, the pad, the progress bar, the revealed answer and the pop-up.
  GameObject* phone = Node("PhoneScreen", nullptr);
  phone->AddComponent<ui::Canvas>();
  t.letter = Label("Letter", phone, "");
  t.pad = Node("Keyboard", phone);
  const char* keys[] = {"Q", "W", "E", "A", "S", "D"};
  for (size_t i = 0; i < 6; ++i) {
    GameObject* b = Node(keys[i], t.pad);
    b->AddComponent<ui::Image>();
    b->AddComponent<ui::Button>();
    t.padButtons[i] = b;
  }
  // Takes its maximum from the same option as the search's maxKey below, so the bar and the search
  // agree on the number of letters.
  t.searchBar = Bar("Progress", phone, static_cast<float>(options.maxKey));
  t.answerText = Label("AnswerText", phone, " ");
  t.noAnswerTitle = Node("Title", phone);
  t.sponsorPanel = Node("Sponsor", phone);
  t.sponsorPanel->SetActive(false);
  for (const char* name : {"BubbleTea", "CramSchool", "SuperEraser"}) {
    GameObject* content = Node(name, t.sponsorPanel);
    // Contents start switched off like the panel, so one that is active later was chosen by the
    // pop-up.
    content->SetActive(false);
    t.sponsorContents.push_back(content);
  }
  t.holdBar = Bar("Hold", t.sponsorPanel, 1);

  t.phoneCam = GameObject::Create("PhoneCam");
  t.search = &t.phoneCam->AddComponent<game::KeySearching>();
  t.search->letterText = t.letter;
  t.search->keyboardObject = t.pad;
  t.search->searchBar = t.searchBar;
  t.search->qte = t.pad;
  t.search->maxKey = options.maxKey;
  t.sponsor = &t.phoneCam->AddComponent<game::ShowSponsor>();
  t.sponsor->minSponsor = options.minSponsor;
  t.sponsor->maxSponsor = options.maxSponsor;
  t.sponsor->sponsorObj = t.sponsorPanel;
  // A separate list: a case can clear or blank displaySponsor while `sponsorContents` still knows
  // all three objects.
  t.sponsor->displaySponsor.assign(t.sponsorContents.begin(), t.sponsorContents.end());
  t.sponsor->progressBar = t.holdBar;

  // The sheet on the desk and the result panel's lines.
  t.seat = Node("PlayerSeat", nullptr);
  t.seat->AddComponent<ui::Canvas>();
  for (int i = 0; i < options.slots; ++i) t.slots.push_back(Label(("Slot" + std::to_string(i + 1)).c_str(), t.seat, ""));
  t.count = Label("Count", t.seat);
  GameObject* result = Node("ResultLines", nullptr);
  result->AddComponent<ui::Canvas>();
  t.answered = Label("Answered", result);
  t.correct = Label("Correct", result);
  t.timeLeft = Label("TimeLeft", result);
  t.timerText = Label("TimerText", result);
  t.sheet = &t.seat->AddComponent<game::RandomAnswer>();
  t.sheet->letterSlots.assign(t.slots.begin(), t.slots.end());
  t.sheet->answerText = t.answerText;
  t.sheet->answerResult = t.answered;
  t.sheet->correctResult = t.correct;
  t.sheet->puzzle = t.pad;
  t.sheet->questionsNumber = t.count;
  t.sheet->noAnswerTitle = t.noAnswerTitle;
  t.sheet->answer = &sheetGuide->gameObject();

  // Without a countdown, `countdown` and `timer` stay null from the reset above.
  if (options.countdown) {
    t.countdown = GameObject::Create("TimeCountdown");
    t.timer = &t.countdown->AddComponent<game::Timer>();
    t.timer->minutes = options.minutes;
    t.timer->timerText = t.timerText;
    t.timer->timerResult = t.timeLeft;
  }
  // Last, so that a case can change any field set above, and still before the components wake.
  if (options.tweak) options.tweak(t);
}

}  // namespace

// Adds to the sounds ExamOptions already has. The clip names must match those the TaskTest
// constructor registers; only the sponsor's music loops, so it does not run out while a pop-up
// stays up.
ExamOptions TaskOptions::Defaults() {
  ExamOptions o;
  o.sounds.push_back(Entry("Enter", "gt.enter", false, false));
  o.sounds.push_back(Entry("Wrong", "gt.wrong", false, false));
  o.sounds.push_back(Entry("Answered", "gt.answered", false, false));
  o.sounds.push_back(Entry("Sponsor", "gt.sponsor", true, true));
  return o;
}

TaskTest::TaskTest() {
  auto& clips = engine::AudioClipLibrary::Get();
  clips.Add(SilentClip("gt.enter", 1.0));
  clips.Add(SilentClip("gt.wrong", 1.0));
  clips.Add(SilentClip("gt.answered", 1.0));
  clips.Add(SilentClip("gt.sponsor", 5.0));
}

// The time scale is global, so a test that ends paused would otherwise slow or halt the next one.
TaskTest::~TaskTest() { engine::Time::SetTimeScale(1); }

void TaskTest::LoadTasks(const TaskOptions& options, bool settle) {
  // A case of a table starts afresh: the surviving manager falls silent.
  Silence();
  // `options` is captured by copy, since the caller may pass a temporary. `this` is needed because
  // the builder fills the fixture's `tasks`.
  engine.RegisterScene("Level_1", [this, options](engine::Scene& scene) {
    auto& probe = GameObject::Create("FirstUpdateProbe")->AddComponent<FirstUpdateProbe>();
    BuildExamScene(options.exam);
    BuildTasks(scene, options, tasks);
    // The callback is copied into the probe, as it runs in the first frame, after the builder has
    // returned.
    if (options.firstUpdate) probe.onFirstUpdate = [this, first = options.firstUpdate] { first(tasks); };
  });
  ASSERT_TRUE(engine.LoadSceneNow("Level_1")) << engine.lastLoadError();
  // Looked up after the load, when the new scene is the active one, and before the first frame
  // runs.
  exam = Exam::Locate(*engine.activeScene());
  engine.Frame();
  if (settle) Settle();
}

void TaskTest::SetFieldOf(engine::Component& c, std::string_view name, const Json& value) {
  const engine::Status set = engine::SetField(c, name, value, engine::ValueContext{});
  if (!set) ADD_FAILURE() << name << ": " << set.error();
}

void TaskTest::WaitForLetter() {
  for (int i = 0; i < 70; ++i) {
    // Checked in this order so that the expected key is read only once a letter is waiting. The
    // final E is not in "WASD" and so does not count as a letter here.
    if (!Preparing() && LetterWaiting() && std::string("WASD").find(Expected()) != std::string::npos) return;
    engine.Frame();
  }
  FAIL() << "no letter waits for its key; the key expected is " << Expected();
}

KeyCode TaskTest::KeyFor(char letter) {
  switch (letter) {
    case 'W': return KeyCode::W;
    case 'A': return KeyCode::A;
    case 'S': return KeyCode::S;
    case 'D': return KeyCode::D;
    case 'Q': return KeyCode::Q;
    case 'E': return KeyCode::E;
  }
  ADD_FAILURE() << "no key for '" << letter << "'";
  return KeyCode::None;
}

void TaskTest::PressRight() {
  WaitForLetter();
  Tap(KeyFor(Expected()));
}

void TaskTest::PressWrong() {
  WaitForLetter();
  // Picks a key that is sure to differ: W for an expected S, and A when W itself is expected.
  Tap(Expected() == 'W' ? KeyCode::A : KeyCode::W);
}

void TaskTest::ReachFinalPrompt() {
  // 50 presses leave ample room above the default of 10 letters.
  for (int i = 0; i < 50 && !FinalPrompt(); ++i) PressRight();
  ASSERT_TRUE(FinalPrompt());
}

char TaskTest::Revealed() const {
  const std::string& text = tasks.answerText->text();
  const std::string prefix = "答案是： \n";
  // Sizes are in bytes, so the Chinese characters count for several each. The text must be this
  // prefix and exactly one byte more, which is the letter; anything else, such as the initial
  // blank, gives 0.
  if (text.size() != prefix.size() + 1 || text.compare(0, prefix.size(), prefix) != 0) return 0;
  return text.back();
}

char TaskTest::Reveal() {
  tasks.search->GetAnswer();
  engine.Frame();
  const char letter = Revealed();
  EXPECT_NE(letter, 0) << "nothing revealed; the answer reads \"" << tasks.answerText->text() << "\"";
  return letter;
}

void TaskTest::HoldDigit(int index, int frames) {
  // Relies on the digit keys having consecutive codes: index 0 is Alpha1, index 2 is Alpha3.
  const KeyCode key = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + index);
  const int before = Question();
  engine::Input::QueueKey(key, true);
  // Stops as soon as the question number changes, so that a long hold does not run on into the
  // next question.
  for (int i = 0; i < frames && Question() == before; ++i) engine.Frame();
  engine::Input::QueueKey(key, false);
  // Lets the release take effect before the caller presses anything else.
  engine.Frame();
}

void TaskTest::Answer(char letter) {
  ASSERT_EQ(CurrentView(), View::Sheet);
  Reveal();
  // Read after the reveal, so that only the digit key accounts for the step to the next question.
  const int before = Question();
  // 'A' becomes index 0 and 'C' index 2. The letter need not be the revealed one, so wrong answers
  // can be entered too.
  HoldDigit(letter - 'A');
  ASSERT_EQ(Question(), before + 1) << "'" << letter << "' was not entered";
}

// The first entry of that name wins, as in the manager's own lookup. Gives null when there is no
// manager or no such name.
engine::AudioSource* TaskTest::SoundSource(const std::string& name) const {
  game::SoundManager* manager = game::SoundManager::instance;
  if (!manager) return nullptr;
  for (const game::Sound& s : manager->sounds)
    if (s.name == name) return s.source;
  return nullptr;
}

bool TaskTest::SoundPlaying(const std::string& name) const {
  engine::AudioSource* source = SoundSource(name);
  return source && source->isPlaying();
}

void TaskTest::Silence() {
  if (game::SoundManager* manager = game::SoundManager::instance)
    for (const game::Sound& s : manager->sounds)
      if (s.source) s.source->Stop();
}

}  // namespace gametest
