// The interface's console command: `click PATH`.
#include "engine/console/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/scene/ScenePath.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

namespace engine {
namespace {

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
  std::string note;
  if (Status clicked = e->GetSystem<UiSystem>().ClickButton(*o, &note); !clicked)
    return ConsoleResult::Fail("click: " + clicked.error());
  if (!note.empty()) return ConsoleResult::Ok({note});
  return ConsoleResult::Ok();
}

}  // namespace

// Registering again replaces the entry with the same one.
void RegisterUiCommands() {
  Console::RegisterCommand("click", "click PATH  pointer down and up over the UI button at PATH", CmdClick);
}

}  // namespace engine
