// The local account service: initialisation and login answers with their counters, what is
// logged of keys and names, the account watchers, the exit dialog and the end of the process.
#include "HostTestSupport.h"

#include "engine/core/Log.h"

using namespace hosttest;
using host::LocalHost;
using host::ServiceOutcome;
using Events = std::vector<std::string>;

namespace {

// Each case makes the same request twice, once with a listener and once with none. A count of 2
// beside a single journal entry shows that a request is counted whether or not somebody hears its
// answer.
TEST(LocalHostAccount, InitialiseAnswersItsOutcomeAndCounts) {
  struct Case {
    const char* key;
    const char* id;
    ServiceOutcome outcome;
    const char* event;
  };
  // The outcome set in the controls decides only when both key and id are non-empty. The last two
  // cases ask for Success and still get -2, so an empty argument wins over the controls, while -1
  // is the failure the controls chose.
  for (const Case c : {Case{"secret-app-key", "secret-cp-id", ServiceOutcome::Success, "init ok"},
                       Case{"secret-app-key", "secret-cp-id", ServiceOutcome::Fail, "init failed -1"},
                       Case{"", "secret-cp-id", ServiceOutcome::Success, "init failed -2"},
                       Case{"secret-app-key", "", ServiceOutcome::Success, "init failed -2"}}) {
    SCOPED_TRACE(c.event);
    engine::LogCapture log;
    // Declared before the services because locals are destroyed in reverse order: the recorder
    // holds only a reference to the journal, which therefore has to outlive the services.
    Journal journal;
    LocalHost services(Lockstep());
    services.accountControls().initOutcome = c.outcome;
    // The account service has one delay for logins and initialisation alike, so this also moves
    // the initialise answer. Asked at frame 0 with a delay of 2, it is still absent after frame 1
    // and present after frame 2.
    services.accountControls().loginDelayFrames = 2;
    services.accounts().Initialise(services.activity(), c.key, c.id, std::make_shared<AccountInitRecorder>(journal));
    services.accounts().Initialise(services.activity(), c.key, c.id, nullptr);  // no listener: counted, answers nobody
    EXPECT_EQ(services.accountControls().initCount, 2);
    services.BeginFrame();
    EXPECT_EQ(journal.size(), 0u);
    services.BeginFrame();
    EXPECT_EQ(journal.events(), Events{c.event});
    // The non-empty keys and ids all contain "secret", so one search over the captured lines
    // covers both arguments.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
  }
}

// The delay is left at its default, under which the answer arrives in the first frame after the
// request. The name with a newline separates the two uses of a name: the listener must receive it
// unaltered, while the log must not show it in escaped form.
TEST(LocalHostAccount, LoginAnswersTheControlsUserOrAFailure) {
  struct Case {
    ServiceOutcome outcome;
    std::string name;
    std::string event;
  };
  for (const Case& c :
       {Case{ServiceOutcome::Success, "考生", "login ok 考生"}, Case{ServiceOutcome::Success, "Ann\nLee", "login ok Ann\nLee"},
        Case{ServiceOutcome::Fail, "Ann", "login failed -1"}}) {
    SCOPED_TRACE(c.event);
    engine::LogCapture log;
    Journal journal;
    LocalHost services(Lockstep());
    services.accountControls().loginOutcome = c.outcome;
    services.accountControls().displayName = c.name;
    services.accounts().Login(services.activity(), std::make_shared<LoginRecorder>(journal));
    services.accountControls().displayName = "changed later";  // the answer carries the name at the request
    EXPECT_EQ(services.accountControls().loginCount, 1);
    services.BeginFrame();
    EXPECT_EQ(journal.events(), Events{c.event});  // the listener gets the name as it is
    // Searches for a backslash, the mark an escaped newline would leave, and not for a raw
    // newline.
    for (const auto& line : log.lines())
      EXPECT_EQ(line.text.find('\\'), std::string::npos) << "a control character logged: " << line.text;
  }
}

// Runs in both modes because the rule is the same: raising a change or a logout only queues it,
// and the next frame hands it out. Two watchers and two events give the four entries expected
// below; a duplicate or null registration would alter that count.
TEST(LocalHostAccount, WatchersHearChangesAndLogoutsAtTheNextFrame) {
  for (bool lockstep : {true, false}) {
    SCOPED_TRACE(lockstep ? "lockstep" : "free");
    Journal journal;
    Journal logins;
    LocalHost services(Lockstep(lockstep));
    auto first = std::make_shared<AccountRecorder>(journal, "first");
    services.accounts().RegisterAccountWatcher(first);
    services.accounts().RegisterAccountWatcher(std::make_shared<AccountRecorder>(journal, "second"));
    services.accounts().RegisterAccountWatcher(first);    // once is enough
    services.accounts().RegisterAccountWatcher(nullptr);  // ignored
    first.reset();                                        // the service keeps it

    services.accountControls().displayName = "Ben";
    services.RaiseAccountChanged();
    services.RaiseLogout();
    EXPECT_EQ(journal.size(), 0u);
    // With a delay of -1 the login is answered before the call returns, even in free mode. That
    // puts the account service's thread id into the second journal, ready to be compared below
    // without a wait.
    services.accountControls().loginDelayFrames = -1;
    services.accounts().Login(services.activity(), std::make_shared<LoginRecorder>(logins));
    services.BeginFrame();
    // In lockstep the entries are there when BeginFrame returns. In free mode the service thread
    // delivers in its own time, so the test has to wait before it reads them.
    ASSERT_TRUE(journal.WaitForSize(4));
    // The order is by event first and by registration second: both watchers hear the change before
    // either hears the logout.
    EXPECT_EQ(journal.events(), (Events{"first changed Ben", "second changed Ben", "first logged out", "second logged out"}));
    ASSERT_EQ(journal.threads().size(), 1u);
    EXPECT_EQ(journal.threads()[0], logins.threads().at(0)) << "not the account service's thread";
    EXPECT_NE(journal.threads()[0], std::this_thread::get_id());
  }
}

// Two requests share one dialog. The second neither draws it again nor replaces the first
// listener, so one confirmation reaches "a" and then "b", while a dismissal reaches nobody.
TEST(LocalHostAccount, TheExitDialogIsConfirmedOrDismissed) {
  struct Case {
    const char* name;
    bool fromView;  // the view's buttons, or the console
    bool withView;
    bool confirmed;
  };
  for (const Case c : {Case{"console confirms", false, true, true}, Case{"console dismisses", false, true, false},
                       Case{"view confirms", true, true, true}, Case{"view dismisses", true, true, false},
                       Case{"console confirms, no view", false, false, true}}) {
    SCOPED_TRACE(c.name);
    Journal journal;
    FakeDialogView view;
    LocalHost services(Lockstep());
    if (c.withView) services.SetViews(nullptr, &view);
    services.accounts().ShowExitDialog(services.activity(), std::make_shared<ExitRecorder>(journal, "a"));
    services.accounts().ShowExitDialog(services.activity(), std::make_shared<ExitRecorder>(journal, "b"));  // while showing
    EXPECT_TRUE(services.exitDialogShown());
    if (c.withView) {
      EXPECT_TRUE(view.shown);
      EXPECT_EQ(view.showCalls, 1);
    }
    if (c.fromView) {
      ASSERT_TRUE(view.answer);
      view.answer(c.confirmed);
      view.answer(!c.confirmed);  // a second answer changes nothing
    } else {
      EXPECT_TRUE(services.AnswerExitDialog(c.confirmed));
    }
    EXPECT_FALSE(services.exitDialogShown());
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(journal.size(), 0u) << "delivered on the frame thread";
    services.BeginFrame();
    EXPECT_EQ(journal.events(), c.confirmed ? (Events{"a exit confirmed", "b exit confirmed"}) : Events{});
    // A dismissed dialog leaves the journal empty, and at(0) would throw there.
    if (c.confirmed) {
      EXPECT_NE(journal.threads().at(0), std::this_thread::get_id());
    }
    EXPECT_FALSE(services.AnswerExitDialog(true)) << "answered a dialog that is not showing";
    services.BeginFrame();
    // The refused answer and the extra frame must add nothing: still two entries after a
    // confirmation, none after a dismissal.
    EXPECT_EQ(journal.size(), c.confirmed ? 2u : 0u);
  }
}

TEST(LocalHostAccount, AnswersWithNoDialogShowingDoNothing) {
  Journal journal;
  FakeDialogView view;
  LocalHost services(Lockstep());
  services.SetViews(nullptr, &view);
  EXPECT_FALSE(services.AnswerExitDialog(true));
  services.accounts().ShowExitDialog(services.activity(), std::make_shared<ExitRecorder>(journal, "a"));
  // The fake view overwrites its callback each time a dialog is shown, so the first one has to be
  // copied here, before "b" is asked for.
  auto firstAnswer = view.answer;
  EXPECT_TRUE(services.AnswerExitDialog(false));
  services.accounts().ShowExitDialog(services.activity(), std::make_shared<ExitRecorder>(journal, "b"));
  firstAnswer(true);  // the earlier dialog's button: that dialog was answered
  EXPECT_TRUE(services.exitDialogShown());
  services.BeginFrame();
  EXPECT_EQ(journal.size(), 0u);
  view.answer(true);
  services.BeginFrame();
  EXPECT_EQ(journal.events(), Events{"b exit confirmed"});
}

// The request is made with no view at all, and the dialog counts as showing from then on. Each
// view set later is given it, and the view it replaces is told to hide it; the listener from the
// original request still hears the answer.
TEST(LocalHostAccount, AViewSetWhileTheDialogShowsShowsItToo) {
  Journal journal;
  FakeDialogView first;
  FakeDialogView second;
  LocalHost services(Lockstep());
  services.accounts().ShowExitDialog(services.activity(), std::make_shared<ExitRecorder>(journal, "a"));
  services.SetViews(nullptr, &first);
  EXPECT_TRUE(first.shown);
  services.SetViews(nullptr, &second);
  EXPECT_FALSE(first.shown);
  EXPECT_TRUE(second.shown);
  second.answer(true);
  services.BeginFrame();
  EXPECT_EQ(journal.events(), Events{"a exit confirmed"});
}

// The callback runs inside EndGameProcess on whichever thread calls it, which is why its effects
// can be checked straight after the call.
TEST(LocalHostAccount, EndGameProcessRunsOnTheCallingThread) {
  std::thread::id endedOn;
  int ended = 0;
  host::LocalHostOptions options = Lockstep();
  options.endProcess = [&] {
    endedOn = std::this_thread::get_id();
    ++ended;
  };
  LocalHost services(std::move(options));
  services.accounts().EndGameProcess(services.activity());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(endedOn, std::this_thread::get_id());
  std::thread other([&] { services.accounts().EndGameProcess(services.activity()); });
  // Read before the join, since a joined thread object no longer reports the id of the thread it
  // ran. The join in turn makes the other thread's writes to the counter and the id visible here.
  const std::thread::id otherId = other.get_id();
  other.join();
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(endedOn, otherId);

  engine::LogCapture log;
  // With no endProcess callback set, the call returns and leaves only a warning in the log.
  LocalHost withoutEnd(Lockstep());
  withoutEnd.accounts().EndGameProcess(withoutEnd.activity());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "nothing ends it"));
}

}  // namespace
