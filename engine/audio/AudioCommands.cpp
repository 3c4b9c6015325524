// The audio's console command: `sounds`, the names of the sounds playing.
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/console/Console.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

ConsoleResult CmdSounds(Console&, const CommandLine& line) {
  if (line.size() != 1) return ConsoleResult::Fail("usage: sounds");
  Engine* e = Engine::TryInstance();
  if (!e) return ConsoleResult::Fail("no engine is running");
  std::string out = "sounds =";
  if (AudioSystem* audio = e->FindSystem<AudioSystem>())
    for (const std::string& name : audio->PlayingNames()) out += " " + name;
  return ConsoleResult::Ok({out});
}

}  // namespace

// Registering again replaces the entry with the same one.
void RegisterAudioCommands() { Console::RegisterCommand("sounds", "sounds  print the names of the sounds playing", CmdSounds); }

}  // namespace engine
