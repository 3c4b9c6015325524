// The host's exit dialog as the player answers it (with the console's `click`, as scripts do):
// one answer a showing, hiding without one, a new showing over an old one, an answer that asks
// again, the dialog over the advertisement and the game; and the overlay that holds both views,
// which outlives scene loads, never leaves a service holding a freed view, and answers the
// local account service's dialog.
#include "GameFixture.h"

#include "engine/console/Console.h"
#include "engine/runtime/ConsoleCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/advertising/AdPanel.h"
#include "game/hostlink/ExitDialog.h"
#include "game/hostlink/HostOverlay.h"
#include "host/AccountService.h"
#include "host/HostViews.h"
#include "host/local/LocalHost.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Input;
using game::AdPanel;
using game::ExitDialog;
using Answers = std::vector<bool>;

constexpr const char* kConfirm = "HostOverlay/ExitDialog/Confirm";
constexpr const char* kCancel = "HostOverlay/ExitDialog/Cancel";

// An advertisement that only counts the clicks on it.
class ClickCounter : public host::AdShow {
 public:
  host::AdKind kind() const override { return host::AdKind::Interstitial; }
  int64_t placement() const override { return 1; }
  void Clicked() override { ++clicks; }
  void Watched() override {}
  void Skipped() override {}
  void Closed() override {}
  int clicks = 0;
};

class ExitDialogTest : public GameTest {
 protected:
  ExitDialogTest() {
    engine::RegisterConsoleCommands();
    game::RegisterHostViewTypes();
    overlay = game::CreateHostOverlay(game::HostViewsSetter{});
    dialog = overlay->FindChild<ExitDialog>("ExitDialog");
  }

  // Shows the dialog with an answer that writes into `into`.
  void Show(Answers& into) {
    dialog->ShowExitDialog([&into](bool confirmed) { into.push_back(confirmed); });
  }
  engine::ConsoleResult Run(const std::string& line, int frames = 2) {
    engine::ConsoleResult r = console.Execute(line);
    engine.RunFrames(frames);
    return r;
  }
  engine::ConsoleResult Click(const std::string& path) { return Run("click " + path); }

  engine::Console console;
  GameObject* overlay = nullptr;
  ExitDialog* dialog = nullptr;
};

TEST_F(ExitDialogTest, EachShowingIsAnsweredOnceAndTheAnswerHidesIt) {
  struct Case {
    const char* button;
    bool answer;
  };
  for (const Case c : {Case{kConfirm, true}, Case{kCancel, false}}) {
    SCOPED_TRACE(c.button);
    Answers answers;
    Show(answers);
    engine.Frame();
    EXPECT_TRUE(dialog->exitDialogShown());
    EXPECT_TRUE(Input::overlay());
    ASSERT_TRUE(Click(c.button).ok());
    EXPECT_EQ(answers, Answers{c.answer});
    EXPECT_FALSE(dialog->exitDialogShown());
    EXPECT_FALSE(dialog->gameObject().activeInHierarchy());
    EXPECT_FALSE(Input::overlay());
    // Hidden, neither button answers again: not pressed by a player, nor called by a script.
    EXPECT_FALSE(Click(c.button).ok());
    EXPECT_TRUE(Run(std::string("call ") + kConfirm + ":Button.Click").ok());
    EXPECT_TRUE(Run(std::string("call ") + kCancel + ":Button.Click").ok());
    EXPECT_EQ(answers, Answers{c.answer});
  }
}

TEST_F(ExitDialogTest, HidingDropsTheAnswerAndANewShowingTakesThePlaceOfTheOld) {
  Answers dropped, first, second;
  Show(dropped);
  dialog->HideExitDialog();
  dialog->HideExitDialog();  // hidden already: nothing happens
  EXPECT_FALSE(dialog->exitDialogShown());
  EXPECT_FALSE(Input::overlay());
  EXPECT_TRUE(Run(std::string("call ") + kConfirm + ":Button.Click").ok());
  EXPECT_EQ(dropped, Answers{});

  Show(first);
  Show(second);
  ASSERT_TRUE(Click(kCancel).ok());
  EXPECT_EQ(first, Answers{}) << "the answer of the earlier showing is dropped";
  EXPECT_EQ(second, Answers{false});
}

// The answer runs after the dialog is hidden, so that a service asking again at once is obeyed.
TEST_F(ExitDialogTest, AnAnswerMayShowTheDialogAgain) {
  Answers again;
  dialog->ShowExitDialog([&](bool) { Show(again); });
  ASSERT_TRUE(Click(kCancel).ok());
  EXPECT_TRUE(dialog->exitDialogShown());
  EXPECT_TRUE(Input::overlay());
  ASSERT_TRUE(Click(kConfirm).ok());
  EXPECT_EQ(again, Answers{true});
  EXPECT_FALSE(Input::overlay());
}

// Over an advertisement and the game's interface, only the dialog's buttons take a press; once
// it is answered the advertisement still holds the input overlay until it goes too.
TEST_F(ExitDialogTest, TheDialogStandsOverTheAdvertisementAndTheGame) {
  int behindClicks = 0;
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  game::hostui::AddButton(canvas->transform(), "Behind", "behind", game::hostui::kFill).onClick.AddListener([&] {
    ++behindClicks;
  });
  auto ad = std::make_shared<ClickCounter>();
  AdPanel* panel = overlay->FindChild<AdPanel>("AdPanel");
  panel->Present(ad);
  Answers answers;
  Show(answers);
  engine.Frame();

  for (const char* covered : {"Canvas/Behind", "HostOverlay/AdPanel/Picture"}) {
    SCOPED_TRACE(covered);
    engine::ConsoleResult r = Click(covered);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_FALSE(r.output.empty());
    EXPECT_NE(r.output.front().find("the open panel 'HostOverlay/ExitDialog' takes the press"), std::string::npos)
        << r.output.front();
  }
  EXPECT_EQ(behindClicks, 0);
  EXPECT_EQ(ad->clicks, 0);
  EXPECT_EQ(answers, Answers{});

  ASSERT_TRUE(Click(kConfirm).ok());
  EXPECT_EQ(answers, Answers{true});
  EXPECT_TRUE(panel->shown());
  EXPECT_TRUE(Input::overlay()) << "the advertisement still covers the game";
  ASSERT_TRUE(Click("HostOverlay/AdPanel/Picture").ok());
  EXPECT_EQ(ad->clicks, 1);
  panel->Dismiss();
  EXPECT_FALSE(Input::overlay());
}

// A service's view of the overlay: the views it was last given. Shared with the setter, which
// the overlay keeps until the engine goes, after the test's own locals.
struct ServiceViews {
  host::AdView* adView = nullptr;
  host::DialogView* dialogView = nullptr;
  int told = 0;
};
struct FakeService {
  std::shared_ptr<ServiceViews> views = std::make_shared<ServiceViews>();
  game::HostViewsSetter setter() const {
    return [views = views](host::AdView* a, host::DialogView* d) {
      views->adView = a;
      views->dialogView = d;
      ++views->told;
    };
  }
  ServiceViews* operator->() const { return views.get(); }
};

class HostOverlayTest : public GameTest {};

TEST_F(HostOverlayTest, TheServiceHoldsTheViewsWhileTheyLiveAndNoneOnceTheyAreDestroyed) {
  engine.RegisterScene("Menu", [](engine::Scene&) { GameObject::Create("Menu"); });
  engine.RegisterScene("Exam", [](engine::Scene&) { GameObject::Create("Exam"); });
  ASSERT_TRUE(engine.LoadSceneNow("Menu")) << engine.lastLoadError();
  FakeService service;
  GameObject* overlay = game::CreateHostOverlay(service.setter());
  ASSERT_EQ(overlay->path(), "HostOverlay");
  auto* panel = overlay->FindChild<AdPanel>("AdPanel");
  auto* dialog = overlay->FindChild<ExitDialog>("ExitDialog");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(service->adView, panel);
  EXPECT_EQ(service->dialogView, dialog);

  // It is persistent: a scene load keeps it, and the service's views with it.
  ASSERT_TRUE(engine.LoadSceneNow("Exam")) << engine.lastLoadError();
  EXPECT_EQ(GameObject::Find("HostOverlay"), overlay);
  EXPECT_EQ(service->told, 1);

  // Destroyed with an advertisement and the dialog on screen.
  panel->Present(std::make_shared<ClickCounter>());
  dialog->ShowExitDialog([](bool) { ADD_FAILURE() << "a destroyed dialog gives no answer"; });
  GameObject::Destroy(overlay);
  engine.Frame();
  EXPECT_EQ(service->adView, nullptr);
  EXPECT_EQ(service->dialogView, nullptr);
  EXPECT_FALSE(Input::overlay());
}

// A view destroyed alone takes only itself away.
TEST_F(HostOverlayTest, AViewDestroyedAloneTakesOnlyItselfAway) {
  FakeService service;
  GameObject* overlay = game::CreateHostOverlay(service.setter());
  auto* dialog = overlay->FindChild<ExitDialog>("ExitDialog");
  GameObject::Destroy(&overlay->FindChild<AdPanel>("AdPanel")->gameObject());
  engine.Frame();
  EXPECT_EQ(service->adView, nullptr);
  EXPECT_EQ(service->dialogView, dialog);
}

// Made again, the overlay is the same one, linked to the new service and no longer to the old,
// whose views its later destruction leaves alone.
TEST_F(HostOverlayTest, MadeAgainItMovesToTheNewService) {
  FakeService before, after;
  GameObject* overlay = game::CreateHostOverlay(before.setter());
  EXPECT_EQ(game::CreateHostOverlay(after.setter()), overlay);
  EXPECT_EQ(before->adView, nullptr);
  EXPECT_EQ(before->dialogView, nullptr);
  EXPECT_EQ(after->adView, overlay->FindChild<AdPanel>("AdPanel"));
  EXPECT_EQ(after->dialogView, overlay->FindChild<ExitDialog>("ExitDialog"));
  const int beforeTold = before->told;
  GameObject::Destroy(overlay);
  engine.Frame();
  EXPECT_EQ(before->told, beforeTold);
  EXPECT_EQ(after->adView, nullptr);
  EXPECT_EQ(after->dialogView, nullptr);

  // Once it is gone, a new one is made.
  FakeService third;
  GameObject* next = game::CreateHostOverlay(third.setter());
  EXPECT_NE(GameObject::Find("HostOverlay"), nullptr);
  EXPECT_EQ(third->adView, next->FindChild<AdPanel>("AdPanel"));
}

// The local account service's exit dialog drawn by the overlay: the player's answer reaches the
// game's listener (confirmed only), and the service sees the dialog go.
TEST_F(HostOverlayTest, TheLocalServicesExitDialogIsAnsweredThroughTheOverlay) {
  engine::RegisterConsoleCommands();
  auto owned = std::make_unique<host::LocalHost>(host::LocalHostOptions{});
  host::LocalHost& services = *owned;
  engine.InstallSystem<host::LocalHost>(std::move(owned));
  game::CreateHostOverlay(&services);
  struct Listener : host::ExitListener {
    void OnExitConfirmed() override { ++confirmed; }
    std::atomic<int> confirmed{0};
  };
  engine::Console console;
  for (const char* button : {kCancel, kConfirm}) {
    SCOPED_TRACE(button);
    auto listener = std::make_shared<Listener>();
    services.accounts().ShowExitDialog(services.activity(), listener);
    engine.Frame();
    EXPECT_TRUE(services.exitDialogShown());
    EXPECT_TRUE(Input::overlay());
    engine::ConsoleResult r = console.Execute(std::string("click ") + button);
    ASSERT_TRUE(r.ok()) << r.error;
    engine.RunFrames(4);
    EXPECT_FALSE(services.exitDialogShown());
    EXPECT_FALSE(Input::overlay());
    EXPECT_EQ(listener->confirmed, std::string(button) == kConfirm ? 1 : 0);
  }
}

}  // namespace
}  // namespace gametest
