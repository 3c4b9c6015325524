// HostActivityAccess: reads the installed host services; the engine's frame-thread queue is
// found once, on the frame thread, so that the host's threads never ask for the engine.
#include "game/hostlink/HostActivityAccess.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "host/HostActivity.h"
#include "host/HostServices.h"

namespace game {

host::HostActivity* GetCurrentActivity() { return host::HostServices::activity(); }

host::AppContext* GetApplicationContext() {
  host::HostActivity* activity = GetCurrentActivity();
  return activity ? &activity->applicationContext() : nullptr;
}

void RunOnFrameThread(std::function<void()> work) {
  // The engine is made before the host's threads start and freed after they are joined, so
  // reading it from them is safe.
  if (engine::Engine* e = engine::Engine::TryInstance())
    e->mainThreadQueue().Post(std::move(work));
  else
    engine::Log::Error("host: work for the frame thread arrived with no engine running; dropped");
}

void RunOnUiThread(std::function<void()> work) {
  if (host::HostActivity* activity = GetCurrentActivity())
    activity->RunOnUiThread(std::move(work));
  else
    RunOnFrameThread(std::move(work));
}

std::string HostText(std::string_view text) {
  constexpr size_t kMaxCharacters = 200;
  std::string out;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool lead = (c & 0xC0) != 0x80;
    if (lead && characters == kMaxCharacters) break;
    if (c < 0x20 || c == 0x7F) continue;
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      ++i;
      continue;
    }
    if (lead) ++characters;
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace game
