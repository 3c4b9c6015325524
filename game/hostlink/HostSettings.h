// HostSettings: the keys and ids the game hands the host platform's services: one application
// key shared by the advertising service and the host link, the developer id, the login screen's
// own key and id, and the advertisement placements. Read from assets/settings/host.json, any
// member overridden by host.json in the player's config folder. They are secrets: nothing here
// logs or shows them.
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct HostSettings {
  std::string appKey;       // 32 lowercase hexadecimal characters
  std::string cpId;         // 6 digits
  std::string loginAppKey;  // 10 digits
  std::string loginCpId;    // 4 digits
  // Written in the files as decimal text ("066414192" is the number 66414192, not octal).
  int64_t rewardedVideoPlacement = 0;
  int64_t interstitialPlacement = 0;

  // Read once per process, on first use (frame thread).
  [[nodiscard]] static const HostSettings& Get();
  // The shipped file, then the player's over it. A member that is missing or malformed in the
  // player's file keeps the shipped value, with a warning that names the file and the member
  // (never the value); a broken shipped file leaves its members empty (the services then refuse
  // to initialise) with an error line.
  [[nodiscard]] static HostSettings Load(const std::string& shippedFile, const std::string& playerFile);
};

}  // namespace game
