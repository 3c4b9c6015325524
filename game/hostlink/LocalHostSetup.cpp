// LocalHostSetup: the console's names for the local services' controls, and the install.
#include "game/hostlink/LocalHostSetup.h"

#include "engine/app/Application.h"
#include "engine/console/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "game/hostlink/HostOverlay.h"
#include "host/local/LocalHost.h"

#include <array>
#include <memory>
#include <utility>

namespace game {

namespace {

using engine::Status;

// Read in both directions: AdOutcomeName turns a value into its name, and the "outcome" writer
// turns a name into its value. A new outcome needs a row here, a larger array size and a mention
// in the writer's error text.
constexpr std::array<std::pair<host::AdOutcome, const char*>, 5> kAdOutcomes{{
    {host::AdOutcome::Reward, "reward"},
    {host::AdOutcome::Skip, "skip"},
    {host::AdOutcome::Fail, "fail"},
    {host::AdOutcome::Close, "close"},
    {host::AdOutcome::None, "none"},
}};

std::string AdOutcomeName(host::AdOutcome o) {
  for (const auto& [value, name] : kAdOutcomes)
    if (value == o) return name;
  // Reached only for a value that has no row in the table; it matches what the "outcome" reader
  // gives when no host runs.
  return "reward";
}

// Every value other than Success reads as "fail".
std::string ServiceOutcomeName(host::ServiceOutcome o) { return o == host::ServiceOutcome::Success ? "success" : "fail"; }

// `out` is written only for the two known words, so a mistyped value leaves the control as it was.
// OutcomeWriter relies on this, since it passes the live field itself.
Status ParseServiceOutcome(const std::string& text, host::ServiceOutcome& out) {
  if (text == "success")
    out = host::ServiceOutcome::Success;
  else if (text == "fail")
    out = host::ServiceOutcome::Fail;
  else
    return Status::Fail("'" + text + "' is neither success nor fail");
  return {};
}

// Both ends are included: -1 and 100000 pass, -2 and 100001 are refused.
Status CheckDelay(int frames) {
  if (frames < -1 || frames > 100000) return Status::Fail("a delay is -1 (before the call returns), 0 or a number of frames");
  return {};
}

// The running engine's local host, or null (no engine, or none installed).
host::LocalHost* Local() {
  // Looked up anew at each call and not cached, so the console handles follow whichever engine is
  // running and hold no pointer to a host that has gone.
  engine::Engine* e = engine::Engine::TryInstance();
  return e ? e->FindSystem<host::LocalHost>() : nullptr;
}

// A value of the controls: read as `fallback` and refused when no local host runs.
template <typename V, typename Controls, typename Get>
std::function<V()> Reader(Controls& (host::LocalHost::*controls)(), Get get, V fallback) {
  // The closure keeps the member function pointer `controls`, not an object. Each read finds the
  // host, calls `controls` on it to reach the right group of controls, and lets `get` pick the
  // value.
  return [controls, get, fallback] {
    host::LocalHost* h = Local();
    return h ? get((h->*controls)()) : fallback;
  };
}
template <typename V, typename Controls, typename Set>
std::function<Status(V)> Writer(Controls& (host::LocalHost::*controls)(), Set set) {
  // The counterpart of Reader. Where a read falls back, a write fails: without a host there is
  // nothing to store the value in, and `set` is not called.
  return [controls, set](V value) -> Status {
    host::LocalHost* h = Local();
    if (!h) return Status::Fail("no host services are running");
    return set((h->*controls)(), std::move(value));
  };
}

// A control of the local services: not the game's state, so ResetStatics leaves it alone.
template <typename V>
void Control(engine::StaticsBuilder& b, std::string name, std::function<V()> get, std::function<Status(V)> set) {
  b.CheckedStaticProperty<V>(std::move(name), std::move(get), std::move(set), false);
}

// `field` is a pointer to member, so one function serves both the advertisement's delayFrames and
// the account service's loginDelayFrames.
template <typename C>
std::function<Status(int)> DelayWriter(C& (host::LocalHost::*controls)(), int C::*field) {
  return Writer<int>(controls, [field](C& c, int v) -> Status {
    Status ok = CheckDelay(v);
    // Stored only once the range check has passed; a refused number leaves the old delay in force.
    if (ok) c.*field = v;
    return ok;
  });
}

// Hands the chosen field to ParseServiceOutcome as its output, so the parser's check and the store
// are one step.
template <typename C>
std::function<Status(std::string)> OutcomeWriter(C& (host::LocalHost::*controls)(), host::ServiceOutcome C::*field) {
  return Writer<std::string>(controls, [field](C& c, std::string v) { return ParseServiceOutcome(v, c.*field); });
}

void RegisterAdService(engine::TypeRegistry& registry) {
  using C = host::LocalAdControls;
  // Names the accessor without calling it; no host has to exist while the values are being
  // registered.
  auto ads = &host::LocalHost::adControls;
  engine::StaticsBuilder b(registry.RegisterStatics("AdService"));
  Control<std::string>(b, "outcome",
                       Reader<std::string>(
                           ads, [](C& c) { return AdOutcomeName(c.outcome); }, std::string("reward")),
                       Writer<std::string>(ads, [](C& c, const std::string& v) -> Status {
                         // Compares the text with each name in the table; case matters, so "Skip"
                         // is refused.
                         for (const auto& [value, name] : kAdOutcomes)
                           if (v == name) {
                             c.outcome = value;
                             // Set with any accepted name, "reward" included, so an outcome chosen
                             // from the console can be told from the untouched default. Nothing in
                             // this writer clears it again.
                             c.outcomeSet = true;
                             return {};
                           }
                         return Status::Fail("'" + v + "' is none of reward, skip, fail, close, none");
                       }));
  // Reads as 1 without a host. Writing goes through CheckDelay, so "-1" is accepted and "-2" is
  // answered with an error.
  Control<int>(b, "delayFrames",
               Reader<int>(
                   ads, [](C& c) { return c.delayFrames; }, 1),
               DelayWriter(ads, &C::delayFrames));
  Control<std::string>(b, "initOutcome",
                       Reader<std::string>(
                           ads, [](C& c) { return ServiceOutcomeName(c.initOutcome); }, std::string("success")),
                       OutcomeWriter(ads, &C::initOutcome));
  // The values from here on have no setter: they report what the service has seen and are not
  // controls. Without a host the numbers read 0 and `showing` reads false.
  b.StaticProperty<int>("requestCount",
                        Reader<int>(
                            ads, [](C& c) { return c.requestCount; }, 0),
                        nullptr)
      .StaticProperty<int>("lastPlacement",
                           Reader<int>(
                               ads, [](C& c) { return static_cast<int>(c.lastPlacement); }, 0),
                           nullptr)
      .StaticProperty<bool>(
          "showing", [] { return Local() && Local()->adShowing(); }, nullptr);
}

void RegisterAccountService(engine::TypeRegistry& registry) {
  using C = host::LocalAccountControls;
  // The same scheme as for the advertisements, on the host's other group of controls.
  auto accounts = &host::LocalHost::accountControls;
  engine::StaticsBuilder b(registry.RegisterStatics("AccountService"));
  Control<std::string>(b, "initOutcome",
                       Reader<std::string>(
                           accounts, [](C& c) { return ServiceOutcomeName(c.initOutcome); }, std::string("success")),
                       OutcomeWriter(accounts, &C::initOutcome));
  // Separate from initOutcome, so a script can let the initialisation succeed and the login fail.
  Control<std::string>(b, "loginOutcome",
                       Reader<std::string>(
                           accounts, [](C& c) { return ServiceOutcomeName(c.loginOutcome); }, std::string("success")),
                       OutcomeWriter(accounts, &C::loginOutcome));
  Control<int>(b, "loginDelayFrames",
               Reader<int>(
                   accounts, [](C& c) { return c.loginDelayFrames; }, 1),
               DelayWriter(accounts, &C::loginDelayFrames));
  // Any text is accepted, empty included; the login screen passes the name it receives through
  // HostText before logging it.
  Control<std::string>(b, "displayName",
                       Reader<std::string>(
                           accounts, [](C& c) { return c.displayName; }, std::string()),
                       Writer<std::string>(accounts, [](C& c, std::string v) {
                         c.displayName = std::move(v);
                         return Status::Ok();
                       }));
  // Read-only as well: a script can compare the counts before and after a step to see whether a
  // request reached the service.
  b.StaticProperty<int>("initCount",
                        Reader<int>(
                            accounts, [](C& c) { return c.initCount; }, 0),
                        nullptr)
      .StaticProperty<int>("loginCount",
                           Reader<int>(
                               accounts, [](C& c) { return c.loginCount; }, 0),
                           nullptr)
      .StaticProperty<int>("permissionRequests",
                           Reader<int>(
                               accounts, [](C& c) { return c.permissionRequests; }, 0),
                           nullptr)
      .StaticProperty<bool>(
          "exitDialogShown", [] { return Local() && Local()->exitDialogShown(); }, nullptr);
}

// line[0] is the command's own name, so "host logout" has size 2 and "host exit confirm" size 3.
// The sizes are compared exactly, and a surplus word gives the usage text instead of being
// ignored.
engine::ConsoleResult CmdHost(engine::Console&, const engine::CommandLine& line) {
  const std::string usage = "usage: host account-changed | host logout | host exit confirm|dismiss";
  host::LocalHost* h = Local();
  // Tested before the words are, so without a host even a mistyped command gets this answer and
  // not the usage.
  if (!h) return engine::ConsoleResult::Fail("no host services are running");
  if (line.size() == 2 && line[1] == "account-changed") {
    h->RaiseAccountChanged();
  } else if (line.size() == 2 && line[1] == "logout") {
    h->RaiseLogout();
  } else if (line.size() == 3 && line[1] == "exit" && (line[2] == "confirm" || line[2] == "dismiss")) {
    // "confirm" is passed on as true and "dismiss" as false. A false result means that there was
    // no dialog to answer, which the command reports as a failure.
    if (!h->AnswerExitDialog(line[2] == "confirm")) return engine::ConsoleResult::Fail("host exit: no exit dialog is showing");
  } else {
    return engine::ConsoleResult::Fail(usage);
  }
  return engine::ConsoleResult::Ok();
}

}  // namespace

// The two groups of values are registered only if their names are still unknown, while the command
// is registered at each call. Values registered earlier go on working with a later host, because
// their closures look it up at every use.
void RegisterHostConsole() {
  auto& registry = engine::TypeRegistry::Get();
  if (!registry.Find("AdService")) RegisterAdService(registry);
  if (!registry.Find("AccountService")) RegisterAccountService(registry);
  engine::Console::RegisterCommand(
      "host", "host account-changed|logout|exit confirm|exit dismiss  what the host platform's player does", CmdHost);
}

host::LocalHost& InstallLocalHost(engine::Engine& engine, bool lockstep) {
  host::LocalHostOptions options;
  options.lockstep = lockstep;
  // Leaves the end of the process to the application, so that the local host asks it to quit.
  options.endProcess = [] { engine::Application::Quit(); };
  auto owned = std::make_unique<host::LocalHost>(std::move(options));
  // Taken before the move, which leaves `owned` null. The LocalHost itself stays where it is; only
  // its ownership passes to the engine, so the reference remains good.
  host::LocalHost& local = *owned;
  engine.InstallSystem<host::LocalHost>(std::move(owned));
  local.Install();
  // The overlay's setter keeps this raw pointer and uses it again when a view is destroyed, so the
  // system has to outlive the overlay's objects.
  CreateHostOverlay(&local);
  RegisterHostConsole();
  // A borrowed reference: the engine owns the system, and the caller must not keep it beyond that.
  return local;
}

}  // namespace game
