// cribsheet: command line, backend choice and the frame loop.
// Exit codes: 0 success, 1 a failed expect in a script, 2 a bad script, command line or scene,
// 3 no usable display for the window (and neither --headless nor SDL_VIDEODRIVER given).
#include "engine/app/Application.h"
#include "engine/app/CrashReport.h"
#include "engine/app/LogFile.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/null/NullAudio.h"
#include "engine/backend/null/NullPlatform.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/console/Console.h"
#include "engine/console/ConsoleTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/devconsole/DeveloperConsole.h"
#include "engine/runtime/ConsoleCommands.h"
#include "engine/scene/SceneLoader.h"
#include "game/Captions.h"
#include "game/GameTypes.h"
#include "game/Language.h"
#include "game/Settings.h"
#include "game/SettingsApplier.h"
#include "game/hostlink/LocalHostSetup.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The process's start, for the time to the first presented frame (logged at info level).
const auto kProcessStart = std::chrono::steady_clock::now();

constexpr int kExitBad = engine::Console::kExitBadScript;
constexpr int kExitNoDisplay = 3;

struct Options {
  bool headless = false;
  std::string script;
  std::string scene = "0_Menu";
  bool sceneGiven = false;
  std::optional<uint32_t> seed;
  std::optional<double> fixedDt;
  std::string screenshot;
  std::optional<int> frames;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool verbose = false;
  // "Windows", "Linux" or "Android" when --platform names one; empty runs as what we are.
  std::string platform;
  // --config DIR: the settings and preferences folder instead of the player's own.
  std::string configDir;
  // --language: the interface's language for this run instead of the player's setting.
  std::optional<std::string> language;
};

std::unique_ptr<engine::Platform> MakePlatform(const Options& o) {
  return o.headless ? engine::CreateNullPlatform() : engine::CreateSdlPlatform();
}

// Headless runs keep the sound state without a device; windowed ones fall back to that when
// the device does not open.
void InstallAudio(const Options& o) {
  auto& audio = engine::Engine::Instance().GetSystem<engine::AudioSystem>();
  if (!o.headless) {
    // The desktop device, or the silent one (with a warning) when it does not open.
    audio.SetBackend(engine::CreateSdlAudioBackend());
    if (audio.backend()) return;
  }
  audio.SetBackend(std::make_unique<engine::NullAudio>());
}

void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// One line, bounded and escaped as log lines are: the reason may quote a file's text.
void PrintError(const std::string& line) {
  std::fflush(stdout);
  std::fprintf(stderr, "cribsheet: %s\n", engine::Log::OneLine(line).c_str());
  engine::LogFile::Record(engine::LogLevel::Error, line);
}

// A fatal error of the game: its line, and a report in the data folder for whoever looks into it.
int Fatal(const std::string& reason, int exitCode) {
  PrintError(reason);
  const std::string report = engine::CrashReport::WriteFatal(engine::Log::OneLine(reason));
  if (!report.empty()) std::fprintf(stderr, "cribsheet: a report is in %s\n", report.c_str());
  return exitCode;
}

bool SaveScreenshot(engine::Platform& platform, const std::string& file) {
  engine::Status saved = platform.SaveScreenshot(file);
  if (saved) return true;
  PrintError("cannot save the screenshot '" + file + "': " + saved.error());
  return false;
}

bool QuitAsked(const engine::Platform& platform) { return engine::Application::quitRequested() || platform.quitRequested(); }

int RunScript(const Options& o, engine::Platform& platform) {
  engine::Console console;
  console.onOutput = PrintLine;
  // A script starts with no scene loaded, unless the command line names one.
  if (o.sceneGiven) {
    engine::Engine::Instance().RequestSceneLoad(o.scene);
    console.ExpectSceneLoad(o.scene);
    engine::ConsoleResult r = console.RunFrames(1);
    if (!r.ok()) {
      PrintError(r.error);
      return r.exitCode;
    }
  }
  engine::ConsoleResult r = console.RunScript(o.script);
  // Frames asked for on the command line run after the script.
  if (r.ok() && o.frames && !console.quitting()) r = console.RunFrames(*o.frames);
  if (!r.ok()) {
    PrintError(r.error);
    return r.exitCode;
  }
  if (!o.screenshot.empty() && !SaveScreenshot(platform, o.screenshot)) return kExitBad;
  return 0;
}

int RunGame(const Options& o, engine::Engine& engine, engine::Platform& platform) {
  engine.RequestSceneLoad(o.scene);
  engine::DeveloperConsole::Create();
  // A window whose swap does not wait for the display would otherwise draw as fast as it can.
  // The player's frame cap (30, 60 or 120 a second, or none), never faster than the display,
  // followed as it changes in the settings.
  auto* sdl = dynamic_cast<engine::SdlPlatform*>(&platform);
  std::optional<game::FrameCapFollower> frameCap;
  if (sdl) frameCap.emplace(sdl->refreshRate());
  // A still screen (the menu, a pause) is drawn once and then left on the window.
  engine::GlRenderer* renderer = sdl ? sdl->renderer() : nullptr;
  if (renderer) renderer->skipUnchangedFrames = true;
  for (int frame = 0; !o.frames || frame < *o.frames; ++frame) {
    if (QuitAsked(platform)) break;
    // The first scene's failure is reported below, once; later loads asked for in play log it.
    engine.logLoadErrors = frame > 0;
    engine.Frame();
    if (frame == 0)
      engine::Log::Info("first frame presented {:.1f} ms after start",
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count());
    engine.logLoadErrors = true;
    // Lines typed into the developer console run between frames.
    engine::DeveloperConsole::RunPending();
    if (engine::FramePacer* pacer = frameCap ? frameCap->Follow() : nullptr) {
      auto wait = pacer->Wait(engine::FramePacer::Clock::now());
      if (wait > engine::FramePacer::Duration::zero()) std::this_thread::sleep_for(wait);
    } else if (renderer && renderer->lastFrameSkipped()) {
      // No cap, and no swap to wait for the display: a still screen need not be looked at
      // more often than a fast display shows it.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    if (frame == 0 && (!engine.activeScene() || engine.activeScene()->name() != o.scene)) {
      return Fatal("cannot start with scene '" + o.scene + "': " + engine.lastLoadError(), kExitBad);
    }
  }
  if (!o.screenshot.empty() && !SaveScreenshot(platform, o.screenshot)) return kExitBad;
  return 0;
}

int Run(const Options& o) {
  if (!o.configDir.empty()) engine::Application::SetConfigPath(o.configDir);
  // Every line goes to cribsheet.log in the data folder; stderr keeps warnings and errors.
  engine::LogFile logFile(engine::Application::persistentDataPath(), o.verbose);
  // A crash from here on leaves a report beside the log.
  engine::CrashReport::Install(engine::Application::persistentDataPath(), CRIBSHEET_VERSION);
  struct Uninstall {
    ~Uninstall() { engine::CrashReport::Uninstall(); }
  } uninstall;
  // The engine holds the platform once it is open and closes it after its objects and systems.
  engine::Engine engine;
  game::RegisterGameTypes();
  engine::RegisterConsoleTypes();
  engine::RegisterConsoleCommands();
  engine::SceneLoader::Install(engine);
  engine.sceneLoadedListeners.push_back([](engine::Scene& scene) { engine::CrashReport::SetScene(scene.name()); });
  engine::Log::Info("cribsheet {}: assets from '{}'", CRIBSHEET_VERSION, engine::Assets::Root());

  if (!o.platform.empty()) engine::Application::SetPlatformOverride(o.platform);

  if (o.seed)
    engine::Random::InitState(*o.seed);
  else
    engine::Random::InitFromSystem();

  std::string error;
  std::unique_ptr<engine::Platform> platform = MakePlatform(o);
  // The window's size, or the headless frame's: the platform writes it to Screen.
  engine::PlatformOptions po;
  po.width = o.width;
  po.height = o.height;
  po.fullscreen = o.fullscreen || game::SettingsStore::Current().fullScreen;
  po.vsync = game::SettingsStore::Current().vsync;
  if (engine::Status started = platform->Init(po); !started) {
    const std::string reason =
        "cannot start the " + std::string(o.headless ? "headless" : "window") + " backend: " + started.error();
    auto* sdl = dynamic_cast<engine::SdlPlatform*>(platform.get());
    // No display is how the machine is, not a fault of the game: no report for it.
    if (sdl && sdl->displayMissing()) {
      PrintError(reason);
      return kExitNoDisplay;
    }
    return Fatal(reason, kExitBad);
  }
  engine.SetPlatform(std::move(platform));
  InstallAudio(o);
  // The volumes, the window and the drawing follow the player's settings from here on.
  game::SettingsApplier::Install();
  // Our own host services stand in for the platform's. Scripts and headless runs are
  // deterministic: each answer is delivered in step with the frames.
  game::InstallLocalHost(engine, o.headless || !o.script.empty());
  // A table that cannot be read is logged; the texts are then shown as written.
  (void)game::Language::Install(engine, o.language);
  // The captions follow the game's sounds from the first frame on, shown or not.
  game::CreateCaptions();
  // Headless runs are deterministic: a fixed step unless one is given.
  if (o.fixedDt)
    engine.SetFixedStep(*o.fixedDt);
  else if (o.headless)
    engine.SetFixedStep(1.0 / 60.0);

  return o.script.empty() ? RunGame(o, engine, *engine.platform()) : RunScript(o, *engine.platform());
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): what gets this far is a broken option table; ending loudly is right
int main(int argc, char** argv) {
  CLI::App cli{"cribsheet: a first-person classroom exam game.", "cribsheet"};
  Options o;
  cli.set_version_flag("--version", std::string("cribsheet ") + CRIBSHEET_VERSION);
  cli.add_flag("--headless", o.headless, "Run without a window or sound, on a fixed 1/60 s step");
  cli.add_option("--script", o.script, "Run the console script FILE (starting with no scene loaded), then exit")
      ->check(CLI::ExistingFile);
  auto* scene = cli.add_option("--scene", o.scene, "The first scene (default 0_Menu)");
  uint32_t seed = 0;
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the shared random generator (default: from the system)");
  double fixedDt = 0;
  auto* dtOpt = cli.add_option("--fixed-dt", fixedDt, "A fixed unscaled frame step in SECONDS")->check(CLI::PositiveNumber);
  int frames = 0;
  auto* framesOpt =
      cli.add_option("--frames", frames, "Run N frames (after the script, if any), then exit")->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", o.screenshot, "After N frames (--frames) or the script, save the last frame as a PNG FILE");
  cli.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(64, 16384));
  cli.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(64, 16384));
  cli.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
  std::string platform;
  auto* platformOpt = cli.add_option("--platform", platform,
                                     "Run as the windows, linux or android player (android: advertisements through the local "
                                     "service, and the login screen first)")
                          ->check(CLI::IsMember({"windows", "linux", "android"}));
  cli.add_option("--config", o.configDir,
                 "Keep the settings and preferences in DIR (default: $CRIBSHEET_CONFIG_DIR, else ~/.config/cribsheet)");
  std::string language;
  const std::vector<std::string> languages(game::Language::All().begin(), game::Language::All().end());
  auto* languageOpt =
      cli.add_option("--language", language, "The interface's language for this run: zh-Hans or en (default: the setting)")
          ->check(CLI::IsMember(languages));
  cli.add_flag("--verbose", o.verbose, "Show the info lines of the log on stderr too (they always go to cribsheet.log)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with 0; every other parse error is a bad command line.
    return cli.exit(e) == 0 ? 0 : kExitBad;
  }
  o.sceneGiven = scene->count() > 0;
  if (platformOpt->count()) {
    o.platform = platform == "windows" ? "Windows" : platform == "linux" ? "Linux" : "Android";
    // The phone's player starts at the login screen.
    if (o.platform == "Android" && !o.sceneGiven) o.scene = "Login";
  }
  if (seedOpt->count()) o.seed = seed;
  if (languageOpt->count()) o.language = language;
  if (dtOpt->count()) o.fixedDt = fixedDt;
  if (framesOpt->count()) o.frames = frames;
  if (!o.screenshot.empty() && o.script.empty() && !o.frames) {
    PrintError("--screenshot needs --frames N (or a --script) to know when to take it");
    return kExitBad;
  }
  return Run(o);
}
