// HostActivity: the host's side of the running game: its application context, a thread of its
// own for interface work, and the runtime permissions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What the services are initialised with; the game only passes it on.
class AppContext {
 public:
  virtual ~AppContext() = default;
  [[nodiscard]] virtual std::string packageName() const = 0;
};

class HostActivity {
 public:
  virtual ~HostActivity() = default;
  [[nodiscard]] virtual AppContext& applicationContext() = 0;
  // Runs `work` later on the host's interface thread (never the frame thread). Work that must
  // touch the game posts it on to the frame thread.
  virtual void RunOnUiThread(std::function<void()> work) = 0;
  // Frame thread.
  [[nodiscard]] virtual bool IsPermissionGranted(std::string_view permission) const = 0;
  // One runtime request for all of `permissions`; the answer is not reported.
  virtual void RequestPermissions(const std::vector<std::string>& permissions) = 0;
};

}  // namespace host
