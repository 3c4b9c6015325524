// HostServices: where the game finds the host platform's services. Installed once, on the frame
// thread, before the first scene (the local services on the desktop); null before that and
// after they are gone, which the game treats as a platform without them.
#pragma once

namespace host {

class AccountService;
class AdService;
class HostActivity;

class HostServices {
 public:
  [[nodiscard]] static AdService* ads() { return ads_; }
  [[nodiscard]] static AccountService* accounts() { return accounts_; }
  [[nodiscard]] static HostActivity* activity() { return activity_; }
  // Frame thread. Whoever installs them clears them (null) before they are freed.
  static void Install(AdService* ads, AccountService* accounts, HostActivity* activity) {
    ads_ = ads;
    accounts_ = accounts;
    activity_ = activity;
  }

 private:
  static inline AdService* ads_ = nullptr;
  static inline AccountService* accounts_ = nullptr;
  static inline HostActivity* activity_ = nullptr;
};

}  // namespace host
