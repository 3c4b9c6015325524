// The console commands that reach into the user interface, audio and the window backend.
#include "engine/ConsoleCommands.h"

#include "engine/audio/AudioSystem.h"
#include "engine/console/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/scene/ScenePath.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

ConsoleResult CmdScreenshot(Console&, const CommandLine& line) {
  std::string file = Console::RestArgument(line, 1);
  if (file.empty()) return ConsoleResult::Fail("usage: screenshot FILE");
  Platform* p = Engine::TryInstance() ? Engine::Instance().platform() : nullptr;
  if (!p) return ConsoleResult::Fail("screenshot: no window backend is running");
  std::string error;
  if (!p->SaveScreenshot(file, error)) return ConsoleResult::Fail("screenshot: " + error);
  return ConsoleResult::Ok();
}

// Presses as a player would: the pointer moves over the button's centre and goes down at the
// next frame, up at the one after; the click fires in that second frame. A locked pointer
// cannot move, so a button away from the screen's centre is a bad line; an open modal panel
// over the button takes the press, and the run goes on with a line saying so.
ConsoleResult CmdClick(Console&, const CommandLine& line) {
  std::string path = Console::RestArgument(line, 1);
  if (path.empty()) return ConsoleResult::Fail("usage: click PATH");
  Engine* e = Engine::TryInstance();
  if (!e) return ConsoleResult::Fail("no engine is running");
  GameObject* o = ScenePath::Find(path);
  if (!o) return ConsoleResult::Fail("no object '" + path + "'");
  std::string error, note;
  if (!e->GetSystem<UiSystem>().ClickButton(*o, error, &note)) return ConsoleResult::Fail("click: " + error);
  if (!note.empty()) return ConsoleResult::Ok({note});
  return ConsoleResult::Ok();
}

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

void RegisterConsoleCommands() {
  static bool done = false;
  if (done) return;
  done = true;
  Console::RegisterCommand("screenshot", "screenshot FILE  save the last frame as a PNG", CmdScreenshot);
  Console::RegisterCommand("click", "click PATH  pointer down and up over the UI button at PATH", CmdClick);
  Console::RegisterCommand("sounds", "sounds  print the names of the sounds playing", CmdSounds);
}

}  // namespace engine
