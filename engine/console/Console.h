// Console: the command language shared by the in-game developer console and headless scripts.
// Commands live in one table by name, so that modules (the user interface, audio, the window
// backend) add their own; see docs/console.md for the language. Nothing here knows of a window.
#pragma once

#include "engine/console/CommandLine.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a command gives back. Exit code 1 is a failed expect, 2 a bad line (unknown command,
// path or field, a value of the wrong kind, a scene that did not load). The console's own
// result rather than a Status: it carries the output lines and the exit code, on failure too.
struct [[nodiscard]] ConsoleResult {
  std::vector<std::string> output;
  std::string error;
  int exitCode = 0;

  static ConsoleResult Ok(std::vector<std::string> lines = {});
  static ConsoleResult Fail(std::string message, int exitCode = 2);
  bool ok() const { return exitCode == 0; }
};

class Console {
 public:
  static constexpr int kExitExpectFailed = 1;
  static constexpr int kExitBadScript = 2;
  // Limits of one command (docs/console.md): frames a `frames` runs, and the pointer or wheel
  // movement a `mouse` or `scroll` gives one frame.
  static constexpr long long kMaxFrames = 100000000;
  static constexpr double kMaxMotion = 1e6;

  using Handler = std::function<ConsoleResult(Console&, const CommandLine&)>;
  struct Command {
    std::string name;
    std::string usage;
    Handler handler;
  };
  // Adds or replaces a command; `usage` is its one-line help ("click PATH  press a UI button").
  static void RegisterCommand(std::string name, std::string usage, Handler handler);
  [[nodiscard]] static const Command* FindCommand(std::string_view name);
  [[nodiscard]] static std::vector<const Command*> Commands();

  Console();

  // Runs one line. Blank lines and comments do nothing.
  ConsoleResult Execute(std::string_view line);
  // Runs a script line by line, stopping at the first line that fails (its error names the
  // file and line) or when the program is asked to quit.
  ConsoleResult RunScript(const std::string& path);
  ConsoleResult RunScriptText(std::string_view text, const std::string& label);

  // Runs frames as `frames` does: stops early when the program is asked to quit, and fails
  // when a scene asked for with `load` did not load.
  ConsoleResult RunFrames(int count);
  // The scene a `load` asked for that has not been reached by a frame yet.
  void ExpectSceneLoad(std::string name) { requestedScene_ = std::move(name); }
  // True once a run of frames stopped because the program is quitting.
  bool quitting() const { return quitting_; }

  // Receives each output line as it is produced, for scripts that print while they run.
  std::function<void(const std::string&)> onOutput;

  // Helpers for commands: the argument that runs from word `first` to the end of the line
  // (one quoted word is taken without its quotes).
  [[nodiscard]] static std::string RestArgument(const CommandLine& line, size_t first);
  // A TARGET that starts at word `first` ("Type.field", "PATH:Type.field", with or without
  // quotes, spaces allowed in PATH); `next` receives the index of the word after it.
  [[nodiscard]] static std::string TargetArgument(const CommandLine& line, size_t first, size_t& next);
  [[nodiscard]] static bool ParseNumber(std::string_view text, double& out);
  [[nodiscard]] static bool ParseInteger(std::string_view text, long long& out);

 private:
  std::optional<std::string> requestedScene_;
  bool quitting_ = false;
};

}  // namespace engine
