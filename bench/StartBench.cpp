// Start-up benchmarks. StartProcess runs the game's executable as a user would, one process an
// iteration, timed from the spawn to its exit: headless on a level (what every script and CLI
// test pays), headless with no scene (the floor: loading the program and its libraries), and
// the window on the menu for one frame, with the cache folder cold (emptied before each run: no
// rendered sounds, no linked shader programs) and warm. FirstMenuFrame does in this process what
// the executable does before its first menu frame is presented and times the two halves: opening
// the window (platform_ms) and loading the menu and drawing its first frame (frame_ms). When the
// executable logs "first frame presented N ms after start", StartProcess reports N too
// (first_frame_ms). The window's benchmarks need a display (run them under xvfb-run;
// LIBGL_ALWAYS_SOFTWARE=1 for software GL).
//
// The executable is the one beside this program's folder (app/cribsheet), or $CRIBSHEET_BINARY.
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/console/ConsoleTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/runtime/ConsoleCommands.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/hostlink/LocalHostSetup.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Executable() {
  if (const char* given = std::getenv("CRIBSHEET_BINARY"); given && *given) return given;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "app" / "cribsheet").string();
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// A folder of this run for the clip cache, emptied.
fs::path FreshCacheFolder(const std::string& what) {
  fs::path folder = fs::temp_directory_path() / ("cribsheet-bench-cache-" + what + "-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(folder, ec);
  return folder;
}

// The game's every sound made and stored in `folder`, as a run that played a while leaves it.
void WarmCache(const fs::path& folder) {
  auto& library = engine::AudioClipLibrary::Get();
  const std::string previous = engine::AudioClipLibrary::CacheFolder();
  engine::AudioClipLibrary::SetCacheFolder(folder.string());
  library.Clear();
  for (const std::string& name : library.LoadAll())
    if (auto clip = library.Load(name)) (void)clip->data();
  library.Clear();
  engine::AudioClipLibrary::SetCacheFolder(previous);
}

// Runs the executable with `args` and `extraEnv` ("NAME=value") to its exit, quietly (its stderr
// into `errorFile` when one is named); the wall time in seconds, or a negative number when it
// did not run or failed.
double RunOnce(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const std::string& errorFile = "/dev/null") {
  const std::string exe = Executable();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    for (const std::string& extra : extraEnv)
      replaced = replaced || entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1);
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& extra : extraEnv) envp.push_back(const_cast<char*>(extra.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1.0;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1.0;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

// The milliseconds of a "first frame presented N ms after start" line of a run's log, when
// the executable writes one (at info level, on stderr with --verbose); negative when not.
double FirstFrameMs(const std::string& errorFile) {
  std::ifstream in(errorFile);
  const std::regex line("first frame presented ([0-9.]+) ms");
  std::smatch match;
  for (std::string text; std::getline(in, text);)
    if (std::regex_search(text, match, line)) return std::stod(match[1].str());
  return -1.0;
}

void Iterate(benchmark::State& state, std::vector<std::string> args, const std::vector<std::string>& env,
             const fs::path& coldCache = {}) {
  const std::string errorFile = (fs::temp_directory_path() / ("cribsheet-bench-" + std::to_string(::getpid()) + ".err")).string();
  args.emplace_back("--verbose");
  double firstFrameMs = 0.0;
  int firstFrames = 0;
  for (auto _ : state) {
    if (!coldCache.empty()) {
      std::error_code ec;
      fs::remove_all(coldCache, ec);
    }
    const double seconds = RunOnce(args, env, errorFile);
    if (seconds < 0.0) return state.SkipWithError(("cannot run " + Executable() + " to a clean exit").c_str());
    state.SetIterationTime(seconds);
    if (const double ms = FirstFrameMs(errorFile); ms >= 0.0) {
      firstFrameMs += ms;
      ++firstFrames;
    }
  }
  if (firstFrames > 0) state.counters["first_frame_ms"] = firstFrameMs / firstFrames;
  std::error_code ec;
  fs::remove(errorFile, ec);
}

void StartHeadlessLevel(benchmark::State& state) { Iterate(state, {"--headless", "--scene", "Level_1", "--frames", "1"}, {}); }
BENCHMARK(StartHeadlessLevel)->Name("StartProcess/headless_Level_1")->UseManualTime()->Unit(benchmark::kMillisecond);

void StartHeadlessNoScene(benchmark::State& state) { Iterate(state, {"--headless", "--script", "/dev/null"}, {}); }
BENCHMARK(StartHeadlessNoScene)->Name("StartProcess/headless_no_scene")->UseManualTime()->Unit(benchmark::kMillisecond);

void StartWindowedMenu(benchmark::State& state, bool warm) {
  if (!HasDisplay()) return state.SkipWithError("needs a display (run under xvfb-run)");
  const fs::path cache = FreshCacheFolder(warm ? "warm" : "cold");
  if (warm) WarmCache(cache);
  Iterate(state, {"--frames", "1"}, {"CRIBSHEET_CACHE_DIR=" + cache.string()}, warm ? fs::path() : cache);
  std::error_code ec;
  fs::remove_all(cache, ec);
}
BENCHMARK_CAPTURE(StartWindowedMenu, cold, false)
    ->Name("StartProcess/window_menu_1_frame/cold_cache")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartWindowedMenu, warm, true)
    ->Name("StartProcess/window_menu_1_frame/warm_cache")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What app/main.cpp does up to the menu's first presented frame, in this process.
void FirstMenuFrame(benchmark::State& state, bool warm) {
  if (!HasDisplay()) return state.SkipWithError("needs a display (run under xvfb-run)");
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  const fs::path cache = FreshCacheFolder(warm ? "warm-in" : "cold-in");
  if (warm) WarmCache(cache);
  const std::string previous = engine::AudioClipLibrary::CacheFolder();
  engine::AudioClipLibrary::SetCacheFolder(cache.string());
  double platformSeconds = 0.0, frameSeconds = 0.0;
  for (auto _ : state) {
    if (!warm) {
      std::error_code ec;
      fs::remove_all(cache, ec);
    }
    // The clips a fresh process has not read yet.
    engine::AudioClipLibrary::Get().Clear();
    const Clock::time_point start = Clock::now();
    engine::Engine e;
    game::RegisterGameTypes();
    engine::RegisterConsoleTypes();
    engine::RegisterConsoleCommands();
    engine::SceneLoader::Install(e);
    std::unique_ptr<engine::Platform> platform = engine::CreateSdlPlatform();
    engine::PlatformOptions options;
    options.width = 1280;
    options.height = 720;
    if (engine::Status opened = platform->Init(options); !opened) return state.SkipWithError(opened.error().c_str());
    e.SetPlatform(std::move(platform));
    e.GetSystem<engine::AudioSystem>().SetBackend(engine::CreateSdlAudioBackend());
    game::InstallLocalHost(e, false);
    const Clock::time_point opened = Clock::now();
    e.RequestSceneLoad("0_Menu");
    e.Frame();
    const Clock::time_point drawn = Clock::now();
    platformSeconds += std::chrono::duration<double>(opened - start).count();
    frameSeconds += std::chrono::duration<double>(drawn - opened).count();
    state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["platform_ms"] = n > 0 ? 1000.0 * platformSeconds / n : 0.0;
  state.counters["frame_ms"] = n > 0 ? 1000.0 * frameSeconds / n : 0.0;
  engine::AudioClipLibrary::Get().Clear();
  engine::AudioClipLibrary::SetCacheFolder(previous);
  std::error_code ec;
  fs::remove_all(cache, ec);
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);
}
BENCHMARK_CAPTURE(FirstMenuFrame, cold, false)->Name("FirstMenuFrame/cold_cache")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstMenuFrame, warm, true)->Name("FirstMenuFrame/warm_cache")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
