// Registers Time, Screen, Input and Application as statics-only types, so that
// `get Time.timeScale` or `set Input.lockState "None"` work like any class-wide value.
#include "engine/console/ConsoleTypes.h"

#include "engine/app/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

// Fills the type registry with four types that have class-wide values and no instances, each
// through a StaticsBuilder that lives for one block. Apart from Screen's, the values are lambdas
// that ask the engine class at each access, so nothing is cached here, and a null setter means
// there is no way to write the value. A static flag makes each call after the first return at
// once.
void RegisterConsoleTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& registry = TypeRegistry::Get();
  {
    StaticsBuilder t(registry.RegisterStatics("Time"));
    // This setter returns a Status, so a scale that Time::SetTimeScale refuses comes back as an
    // error naming the range instead of being dropped silently.
    t.CheckedStaticProperty<float>(
        "timeScale", [] { return Time::GetTimeScale(); },
        [](float v) -> Status {
          if (Time::SetTimeScale(v)) return {};
          return Status::Fail(fmt::format("expected a time scale from 0 to {}", Time::kMaxTimeScale));
        });
    // Without setters these clock values can only be read; frameCount is converted to int, the
    // type it is registered with.
    t.StaticProperty<float>(
         "deltaTime", [] { return Time::deltaTime; }, nullptr)
        .StaticProperty<float>(
            "unscaledDeltaTime", [] { return Time::unscaledDeltaTime; }, nullptr)
        .StaticProperty<float>(
            "time", [] { return Time::time; }, nullptr)
        .StaticProperty<float>(
            "unscaledTime", [] { return Time::unscaledTime; }, nullptr)
        .StaticProperty<float>(
            "fixedDeltaTime", [] { return Time::fixedDeltaTime; }, nullptr)
        .StaticProperty<int>(
            "frameCount", [] { return static_cast<int>(Time::frameCount); }, nullptr);
  }
  {
    StaticsBuilder t(registry.RegisterStatics("Screen"));
    // Registered by address rather than through lambdas, so no code in this function runs when one
    // is read or written.
    t.Static("width", &Screen::width)
        .Static("height", &Screen::height)
        .Static("fullScreen", &Screen::fullScreen)
        .Static("hasFocus", &Screen::hasFocus);
  }
  {
    StaticsBuilder t(registry.RegisterStatics("Input"));
    t.StaticProperty<std::string>(
         "lockState", [] { return std::string(Input::lockState() == CursorLockMode::Locked ? "Locked" : "None"); },
         [](std::string v) {
           // The comparison is case-sensitive: "locked" logs the warning and then sets None. The
           // setter returns nothing, so the log is the one place where a bad word shows up.
           if (v != "Locked" && v != "None")
             Log::Warning("Input.lockState: '{}' is neither \"Locked\" nor \"None\"; using None", v);
           Input::SetLockState(v == "Locked" ? CursorLockMode::Locked : CursorLockMode::None);
         })
        .StaticProperty<bool>(
            "cursorVisible", [] { return Input::cursorVisible(); }, [](bool v) { Input::SetCursorVisible(v); })
        .StaticProperty<Vector2>(
            "mousePosition", [] { return Input::mousePosition(); }, nullptr);
  }
  {
    StaticsBuilder t(registry.RegisterStatics("Application"));
    // Writing the platform pretends to be another one (a phone, say) until set back to "".
    t.StaticProperty<std::string>(
         "platform", [] { return Application::platform(); }, [](std::string v) { Application::SetPlatformOverride(std::move(v)); })
        .StaticProperty<bool>(
            "isDesktop", [] { return Application::isDesktop(); }, nullptr)
        .StaticProperty<bool>(
            "quitRequested", [] { return Application::quitRequested(); }, nullptr)
        .StaticProperty<std::string>(
            "persistentDataPath", [] { return Application::persistentDataPath(); }, nullptr);
  }
}

}  // namespace engine
