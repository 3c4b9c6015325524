// LocalHostSetup: puts our own host services into a run on the desktop: the LocalHost system
// (advertising, account service, host activity), the overlay that draws the advertisement and
// the exit dialog, and their console handles (AdService.*, AccountService.*, `host`).
#pragma once

namespace engine {
class Engine;
}
namespace host {
class LocalHost;
}

namespace game {

// Frame thread, once the engine runs and the game's types are registered. `lockstep`: the frame
// waits for each delivery (scripts and tests); otherwise the services answer in their own time.
host::LocalHost& InstallLocalHost(engine::Engine& engine, bool lockstep);
// The console's AdService and AccountService values and the `host` command; they act on the
// LocalHost of the running engine. Registering again replaces them.
void RegisterHostConsole();

}  // namespace game
