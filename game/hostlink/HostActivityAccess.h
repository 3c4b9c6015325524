// HostActivityAccess: the game's way to the activity that hosts it (its application context,
// its interface thread) and a guard for the text the host sends back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace host {
class AppContext;
class HostActivity;
}  // namespace host

namespace game {

// The host's activity and its application context; null where the game runs without a host.
[[nodiscard]] host::HostActivity* GetCurrentActivity();
[[nodiscard]] host::AppContext* GetApplicationContext();

// Asks the host activity to run `work` on its interface thread; without a host, it is posted to
// the frame thread. Work that touches the game posts on (RunOnFrameThread).
void RunOnUiThread(std::function<void()> work);
// Any thread: runs `work` on the frame thread at the start of the next frame (the engine's own
// queue, which needs no dispatcher in the scene): scene switches asked for by the host.
void RunOnFrameThread(std::function<void()> work);

// Text from the host (a message, a display name) as the game may log it: control characters
// removed, at most 200 characters.
[[nodiscard]] std::string HostText(std::string_view text);

}  // namespace game
