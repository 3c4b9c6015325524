// The cribsheet executable, run headless as a user or CI would: command-line options, scripts
// and their exit codes (0 success, 1 failed expect, 2 bad script, command line or scene).
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using RunResult = testsupport::CommandResult;

std::string Fixture(const std::string& rel) { return std::string(CRIBSHEET_FIXTURES_DIR) + "/" + rel; }

// Runs the binary with the fixtures as its assets and a private data folder.
RunResult RunBinary(const std::string& args, const std::string& env = "") {
  fs::path data = fs::path(testing::TempDir()) / "cribsheet_cli_data";
  std::string cmd = "env CRIBSHEET_ASSETS='" + std::string(CRIBSHEET_FIXTURES_DIR) + "' CRIBSHEET_DATA_DIR='" + data.string() +
                    "' SDL_AUDIODRIVER=dummy " + env + " '" + CRIBSHEET_BINARY + "' " + args + " 2>&1";
  return testsupport::RunCommand(cmd);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(CliTest, HelpAndVersionExitWithZero) {
  RunResult help = RunBinary("--help");
  EXPECT_EQ(help.exitCode, 0) << help.output;
  for (const char* opt : {"--headless", "--script", "--scene", "--seed", "--fixed-dt", "--screenshot", "--frames", "--width",
                          "--height", "--fullscreen", "--platform", "--config"})
    EXPECT_TRUE(Has(help.output, opt)) << opt;
  RunResult version = RunBinary("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(Has(version.output, "cribsheet " CRIBSHEET_VERSION)) << version.output;
}

// An installed game (<prefix>/bin/cribsheet) finds its assets in <prefix>/share/cribsheet/assets,
// wherever it is started from and with no CRIBSHEET_ASSETS.
TEST(CliTest, TheInstalledGameFindsItsAssetsFromItsOwnLocation) {
  const fs::path prefix = fs::path(testing::TempDir()) / "cribsheet_installed";
  fs::remove_all(prefix);
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "cribsheet");
  fs::copy_file(CRIBSHEET_BINARY, prefix / "bin" / "cribsheet");
  fs::create_directory_symlink(CRIBSHEET_FIXTURES_DIR, prefix / "share" / "cribsheet" / "assets");
  const std::string cmd = "cd / && env -u CRIBSHEET_ASSETS CRIBSHEET_DATA_DIR='" + (prefix / "data").string() +
                          "' SDL_AUDIODRIVER=dummy '" + (prefix / "bin" / "cribsheet").string() +
                          "' --headless --scene Plain --frames 1 --verbose 2>&1";
  const RunResult run = testsupport::RunCommand(cmd);
  const std::string& output = run.output;
  EXPECT_EQ(run.exitCode, 0) << output;
  EXPECT_TRUE(Has(output, "assets from '" + (prefix / "share" / "cribsheet" / "assets").string() + "'")) << output;
  EXPECT_TRUE(Has(output, "scene 'Plain' loaded")) << output;
  fs::remove_all(prefix);
}

// A run that ends badly leaves crash-report.txt in the data folder (the version, the scene, the
// last log lines) and says where on stderr: a first scene that does not load, and a crash.
TEST(CliTest, AFatalErrorOrACrashLeavesAReportInTheDataFolder) {
  const fs::path data = fs::path(testing::TempDir()) / "cribsheet_cli_report";
  fs::remove_all(data);
  const std::string env = "CRIBSHEET_DATA_DIR='" + data.string() + "'";
  auto report = [&] {
    std::ifstream in(data / "crash-report.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  RunResult bad = RunBinary("--headless --scene NoSuchScene --frames 2", env);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(Has(bad.output, "a report is in " + (data / "crash-report.txt").string())) << bad.output;
  EXPECT_TRUE(Has(report(), "cribsheet " CRIBSHEET_VERSION "\n")) << report();
  EXPECT_TRUE(Has(report(), "reason: cannot start with scene 'NoSuchScene'")) << report();
  EXPECT_TRUE(Has(report(), "[error] cannot start with scene")) << report();

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "under the sanitizers a crash is theirs to report";
#endif
  fs::remove(data / "crash-report.txt");
  // A crash mid-run: the program is killed with SIGSEGV once its scene is up.
  const std::string cmd = "env CRIBSHEET_ASSETS='" + std::string(CRIBSHEET_FIXTURES_DIR) + "' " + env + " '" + CRIBSHEET_BINARY +
                          "' --headless --scene Plain --frames 100000000 2>&1 & pid=$!; " +
                          "for i in $(seq 100); do grep -q \"scene 'Plain' loaded\" '" + (data / "cribsheet.log").string() +
                          "' 2>/dev/null && break; sleep 0.05; done; kill -SEGV $pid; wait $pid; echo \"exit $?\"";
  const std::string output = testsupport::RunCommand(cmd).output;
  EXPECT_TRUE(Has(output, "the game crashed; a report is in " + (data / "crash-report.txt").string())) << output;
  EXPECT_TRUE(Has(output, "exit 139")) << output;
  EXPECT_TRUE(Has(report(), "scene: Plain\n")) << report();
  EXPECT_TRUE(Has(report(), "signal: 11\n")) << report();
  EXPECT_TRUE(Has(report(), "[info] scene 'Plain' loaded")) << report();
}

TEST(CliTest, BadCommandLinesExitWithTwo) {
  const char* cases[] = {
      "--headless --no-such-option",      "--headless --script /no/such/script.txt",
      "--headless --frames -1",           "--headless --fixed-dt 0",
      "--headless --seed lots",
      "--headless --screenshot shot.png",  // no --frames: no moment to take it
  };
  for (const char* args : cases) {
    RunResult r = RunBinary(args);
    EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
  }
}

TEST(CliTest, HeadlessRunOfAFirstSceneForSomeFrames) {
  RunResult ok = RunBinary("--headless --verbose --scene Plain --frames 3 --seed 7");
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_TRUE(Has(ok.output, "scene 'Plain' loaded")) << ok.output;

  // A first scene that does not load ends the run with 2 and its reason, said once.
  struct Case {
    const char* args;
    const char* reason;
  };
  const Case cases[] = {
      {"--headless --scene Broken --frames 1", "Broken.json: Cube: components[0]: unknown component type 'NoSuchComponent'"},
      {"--headless --scene Nowhere --frames 1", "no scene named 'Nowhere'"},
      {"--headless --scene Overflow --frames 1", "Overflow.json: "},
      {"--headless --scene Overflow --script /dev/null", "Overflow.json: "},
  };
  for (const Case& c : cases) {
    RunResult r = RunBinary(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
    EXPECT_EQ(Count(r.output, c.reason), 1) << c.args << "\n" << r.output;
  }
}

TEST(CliTest, WindowedRunEndsWithTwoWhenTheFirstSceneDoesNotLoad) {
  RunResult r =
      RunBinary("--scene Overflow --frames 5 --width 640 --height 360", "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
  if (r.exitCode == 2 && Has(r.output, "cannot start the window backend")) GTEST_SKIP() << "no offscreen video here: " << r.output;
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_EQ(Count(r.output, "Overflow.json: "), 1) << r.output;
}

TEST(CliTest, ScriptExitCodes) {
  struct Case {
    const char* script;
    int exitCode;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      {"pass.txt", 0, {"Cube:Transform.position = (1, 2, 3)", "Bulb active = false"}, {}},
      {"fail_expect.txt", 1, {"fail_expect.txt:3: expect failed", "actual (1, 2, 3)", "expected == (9, 9, 9)"}, {"not reached"}},
      {"bad_line.txt", 2, {"bad_line.txt:3: no field 'nothing' on Transform"}, {"not reached"}},
      {"bad_scene.txt", 2, {"bad_scene.txt:2: scene 'Broken' did not load: ", "NoSuchComponent"}, {"not reached", "[error]"}},
      {"panel.txt", 0, {"sounds =\n", "sounds = TestBeep\n"}, {}},
  };
  for (const Case& c : cases) {
    RunResult r = RunBinary("--headless --script '" + Fixture("scripts/") + c.script + "'");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.script << "\n" << r.output;
    for (const char* p : c.present) EXPECT_TRUE(Has(r.output, p)) << c.script << " lacks: " << p << "\n" << r.output;
    for (const char* a : c.absent) EXPECT_FALSE(Has(r.output, a)) << c.script << " has: " << a;
  }
}

// Scripts that play the shipped game: the first day's threats (the patrol, the facing-down timer,
// an anomaly seen and one ignored, an approach, the caught meter and its freeze) and two losses;
// for each later day its values, a minute of patrol that never catches the player, and each of
// its anomalies seen; and the whole journey from the menu through the four days to the ending.
// One test each, so that CTest runs them side by side.
struct ShippedScript {
  const char* script;
  std::vector<const char*> present;
};

class ShippedScriptTest : public testing::TestWithParam<ShippedScript> {};

TEST_P(ShippedScriptTest, PlaysThroughWithNoWarningOrError) {
  const ShippedScript& c = GetParam();
  const std::string shipped = std::string(CRIBSHEET_FIXTURES_DIR) + "/../../assets";
  RunResult r =
      RunBinary("--headless --verbose --script '" + Fixture("scripts/") + c.script + "'", "CRIBSHEET_ASSETS='" + shipped + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* p : c.present) EXPECT_TRUE(Has(r.output, p)) << "lacks: " << p;
  for (const char* a : {"[warning]", "[error]"}) EXPECT_FALSE(Has(r.output, a)) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Cli, ShippedScriptTest,
                         testing::Values(ShippedScript{"threats.txt",
                                                       {"sounds = Anomaly Glitch\n", "qzt caught: the exam is lost"}},
                                         ShippedScript{"lose_by_time.txt", {"qzt caught: the exam is lost"}},
                                         ShippedScript{"lose_by_wrong_answers.txt", {"qzt caught: the exam is lost"}},
                                         ShippedScript{"level2.txt", {"Anomaly/Still Teacher"}},
                                         ShippedScript{"level3.txt", {"Canvas/QteCanvas/Sponsor/Night Bus"}},
                                         ShippedScript{"level4.txt", {"Anomaly/Chair Stack"}},
                                         ShippedScript{"journey.txt", {"scene 'Level_End' loaded"}}),
                         [](const testing::TestParamInfo<ShippedScript>& test) {
                           std::string name = test.param.script;
                           return name.substr(0, name.find('.'));
                         });

// Scripts of the phone's player against our host services: the advertisements' outcomes, the
// revive, the level advertisement, login, the account watcher and the exit dialog. Each names
// the lines it must print and the one warning or error it may (a reward whose scene is gone).
struct HostScript {
  const char* script;
  std::vector<const char*> present;
  const char* allowedProblem = nullptr;
};

class HostScriptTest : public testing::TestWithParam<HostScript> {};

TEST_P(HostScriptTest, PlaysThroughOnThePhonesPath) {
  const HostScript& c = GetParam();
  const std::string shipped = std::string(CRIBSHEET_FIXTURES_DIR) + "/../../assets";
  const fs::path data = fs::path(testing::TempDir()) / ("cribsheet_host_" + std::string(c.script));
  fs::remove_all(data);
  RunResult r = RunBinary("--headless --verbose --script '" + Fixture("scripts/") + c.script + "'",
                          "CRIBSHEET_ASSETS='" + shipped + "' CRIBSHEET_DATA_DIR='" + data.string() + "' CRIBSHEET_CONFIG_DIR='" +
                              data.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* p : c.present) EXPECT_TRUE(Has(r.output, p)) << "lacks: " << p << "\n" << r.output;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    const bool problem = Has(line, "[warning]") || Has(line, "[error]");
    if (problem && !(c.allowedProblem && Has(line, c.allowedProblem))) ADD_FAILURE() << "unexpected: " << line;
  }
  EXPECT_FALSE(Has(r.output, "not reached"));
}

INSTANTIATE_TEST_SUITE_P(Cli, HostScriptTest,
                         testing::Values(HostScript{"phone_answer_ad.txt", {"qzt 答案广告", "skipAD", "qzt 播放失败+-1"}},
                                         HostScript{"phone_revive_ad.txt",
                                                    {"看广告复活", "qzt the revive advertisement is already showing"}},
                                         HostScript{"phone_level_ad.txt",
                                                    {"qzt 看广告解锁成功", "scene 'Level_3' loaded", "interstitial ad close",
                                                     "the level advertisement: its target is gone"},
                                                    "the level advertisement: its target is gone"},
                                         HostScript{"host_account.txt",
                                                    {"OnLoginSuccess:考生", "RunOnUiThread", "qzt login:考生",
                                                     "准备切换游戏主界面了", "准备切换切换到登录页面"}}),
                         [](const testing::TestParamInfo<HostScript>& test) {
                           std::string name = test.param.script;
                           return name.substr(0, name.find('.'));
                         });

// Every log line goes to cribsheet.log in the data folder; stderr shows the info lines only when
// asked to, and warnings and errors always.
TEST(CliTest, InfoLinesGoToTheLogFileAndToStderrOnlyWhenVerbose) {
  const fs::path data = fs::path(testing::TempDir()) / "cribsheet_cli_log";
  fs::remove_all(data);
  const std::string env = "CRIBSHEET_DATA_DIR='" + data.string() + "'";
  auto logText = [&] {
    std::ifstream in(data / "cribsheet.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    const char* flags;
    bool infoOnStderr;
  };
  for (const Case& c : {Case{"", false}, Case{" --verbose", true}}) {
    SCOPED_TRACE(c.flags);
    RunResult r = RunBinary(std::string("--headless --scene Plain --frames 2") + c.flags, env);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Has(r.output, "[info] scene 'Plain' loaded"), c.infoOnStderr) << r.output;
    EXPECT_TRUE(Has(logText(), "[info] scene 'Plain' loaded")) << logText();
  }
  // A failed load is an error: on stderr whatever the flags, and in the log.
  RunResult bad = RunBinary("--headless --script '" + Fixture("scripts/bad_scene.txt") + "'", env);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(Has(bad.output, "NoSuchComponent")) << bad.output;
  EXPECT_TRUE(Has(logText(), "NoSuchComponent")) << logText();
}

TEST(CliTest, FixedStepFromTheCommandLineAndASceneBeforeTheScript) {
  RunResult timed = RunBinary("--headless --fixed-dt 0.25 --script '" + Fixture("scripts/timing.txt") + "'");
  EXPECT_EQ(timed.exitCode, 0) << timed.output;

  // A script starts with no scene loaded, unless --scene names one.
  fs::path script = fs::path(testing::TempDir()) / "cli_scene_first.txt";
  FILE* f = fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("expect Time.frameCount == 1\nactive Cube\n", f);
  fclose(f);
  RunResult withScene = RunBinary("--headless --scene Plain --script '" + script.string() + "'");
  EXPECT_EQ(withScene.exitCode, 0) << withScene.output;
  EXPECT_TRUE(Has(withScene.output, "Cube active = true")) << withScene.output;
  RunResult without = RunBinary("--headless --script '" + script.string() + "'");
  EXPECT_EQ(without.exitCode, 1) << without.output;
  fs::remove(script);
}

// --width and --height size the window, or headless the frame the interface lays out in.
TEST(CliTest, TheSizeOptionsAreTheScreenSize) {
  fs::path script = fs::path(testing::TempDir()) / "cli_screen_size.txt";
  FILE* f = fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(
      "expect Screen.width == 640\nexpect Screen.height == 360\nframes 2\nexpect Screen.width == 640\n"
      "expect Screen.height == 360\n",
      f);
  fclose(f);
  struct Case {
    const char* what;
    const char* args;
    const char* env;
  };
  const Case cases[] = {
      {"headless", "--headless", ""},
      {"windowed", "", "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = RunBinary(std::string(c.args) + " --width 640 --height 360 --script '" + script.string() + "'", c.env);
    if (r.exitCode == 2 && Has(r.output, "cannot start the window backend")) {
      std::printf("no offscreen video here, skipping the windowed case: %s\n", r.output.c_str());
      continue;
    }
    EXPECT_EQ(r.exitCode, 0) << r.output;
  }
  fs::remove(script);
}

TEST(CliTest, HeadlessScreenshotIsRefusedClearly) {
  RunResult r = RunBinary("--headless --scene Plain --frames 1 --screenshot '" +
                          (fs::path(testing::TempDir()) / "never.png").string() + "'");
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_TRUE(Has(r.output, "never.png")) << r.output;
}

// A windowed run without a display fails with one line and code 3 rather than quietly running
// with no window; --headless, or a driver asked for by name, still runs.
TEST(CliTest, WithoutADisplayOnlyAnAskedForWindowlessRunGoesAhead) {
  struct Case {
    const char* what;
    const char* args;
    const char* env;
    int exitCode;
  };
  const std::string none = "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= ASAN_OPTIONS=detect_leaks=0";
  const std::string gone = "DISPLAY=:919 WAYLAND_DISPLAY= SDL_VIDEODRIVER= ASAN_OPTIONS=detect_leaks=0";
  const Case cases[] = {
      {"no DISPLAY", "--scene Panel --frames 2", none.c_str(), 3},
      {"a DISPLAY nobody serves", "--scene Panel --frames 2", gone.c_str(), 3},
      {"no DISPLAY, headless", "--headless --scene Panel --frames 2", none.c_str(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = RunBinary(c.args, c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    if (c.exitCode != 3) continue;
    EXPECT_TRUE(Has(r.output, "no usable display")) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
  }
}

// The window backend on SDL's offscreen driver: a scene, a few frames and a PNG of the last one.
// The sound library's own complaints about a machine without a sound card (ALSA prints them
// itself) go to the log file, not to the terminal.
TEST(CliTest, TheAudioDriversChatterStaysOffStderr) {
  RunResult r = RunBinary("--scene Plain --frames 3 --width 320 --height 200",
                          "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa ASAN_OPTIONS=detect_leaks=0");
  if (r.exitCode == 2 && Has(r.output, "cannot start the window backend")) GTEST_SKIP() << "no offscreen video here: " << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(Has(r.output, "ALSA lib")) << r.output;
}

TEST(CliTest, WindowedRunSavesAScreenshot) {
  fs::path shot = fs::path(testing::TempDir()) / "cli_window_shot.png";
  fs::remove(shot);
  // The GL driver is loaded and unloaded at run time and leaks at exit; our own code's leaks
  // are checked by the headless runs.
  RunResult r = RunBinary("--scene Panel --frames 3 --width 640 --height 360 --screenshot '" + shot.string() + "'",
                          "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
  if (r.exitCode == 2 && Has(r.output, "cannot start the window backend")) GTEST_SKIP() << "no offscreen video here: " << r.output;
  ASSERT_EQ(r.exitCode, 0) << r.output;
  FILE* f = fopen(shot.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char magic[8] = {};
  EXPECT_EQ(fread(magic, 1, 8, f), 8u);
  fclose(f);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(magic), 8), std::string("\x89PNG\r\n\x1a\n", 8));
  fs::remove(shot);
}

}  // namespace
