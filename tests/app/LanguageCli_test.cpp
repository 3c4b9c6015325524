// The interface's language from the command line and from the player's settings file, as the
// executable runs headless: the labels draw English while their fields keep the game's Chinese.
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using RunResult = testsupport::CommandResult;

// Runs the binary on the shipped assets, with a config folder holding `settings` (none when empty).
RunResult RunGame(const std::string& args, const std::string& settings) {
  // The process id keeps test processes running side by side out of each other's folder. Calls
  // within one process share the path, so leftovers are removed before it is filled.
  const fs::path dir = fs::path(testing::TempDir()) / ("cribsheet_language_cli_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "config");
  // Empty `settings` means no file at all, not an empty one. The temporary stream closes at the
  // end of the statement, so the text is on disk before the binary starts.
  if (!settings.empty()) std::ofstream(dir / "config" / "settings.json") << settings;
  // Clearing the inherited assets variable and redirecting the data folder keep the caller's
  // environment out of the run. `args` is left unquoted so that the shell splits it into options,
  // and stderr joins stdout so that `output` holds the error messages too.
  const std::string cmd = "env -u CRIBSHEET_ASSETS CRIBSHEET_DATA_DIR='" + (dir / "data").string() + "' SDL_AUDIODRIVER=dummy '" +
                          CRIBSHEET_BINARY + "' --headless --config '" + (dir / "config").string() + "' " + args + " 2>&1";
  RunResult r = testsupport::RunCommand(cmd);
  fs::remove_all(dir);
  return r;
}

// Writes a console script and returns its path. `text` must stay Chinese in whichever language,
// while `shownText` must equal `quit`; a translation written back into the field would fail the
// first of the two.
std::string Script(const std::string& name, const std::string& language, const std::string& quit) {
  const fs::path file = fs::path(testing::TempDir()) / (name + ".txt");
  std::ofstream(file) << "load 0_Menu\nframes 3\n"
                      << "expect Language.current == \"" << language << "\"\n"
                      << "expect Canvas/QuitButton/Label:Text.text == \"退出游戏\"\n"
                      << "expect Canvas/QuitButton/Label:Text.shownText == \"" << quit << "\"\n";
  return file.string();
}

TEST(LanguageCliTest, TheCommandLineChoosesForTheRunOverTheSetting) {
  struct Case {
    const char* what;
    const char* args;
    const char* settings;
    const char* language;
    const char* quit;
  };
  for (const Case& c : std::vector<Case>{
           {"the default", "", "", "zh-Hans", "退出游戏"},
           {"the setting", "", R"({"language": "en"})", "en", "Quit game"},
           {"the command line", "--language en", "", "en", "Quit game"},
           {"the command line over the setting", "--language zh-Hans", R"({"language": "en"})", "zh-Hans", "退出游戏"},
       }) {
    SCOPED_TRACE(c.what);
    // The same script name is overwritten for each case, which works because the runs follow one
    // another. The expectations are checked inside the game, so its exit code carries their
    // verdict.
    RunResult r = RunGame(std::string(c.args) + " --script '" + Script("language_cli", c.language, c.quit) + "'", c.settings);
    EXPECT_EQ(r.exitCode, 0) << r.output;
  }
  // An unsupported language must end the run with code 2 and name the option, not fall back to the
  // default.
  RunResult unknown = RunGame("--language fr --frames 1", "");
  EXPECT_EQ(unknown.exitCode, 2) << unknown.output;
  EXPECT_NE(unknown.output.find("--language"), std::string::npos) << unknown.output;
}

}  // namespace
