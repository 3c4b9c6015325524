// AccountService: what the game asks of the host platform's account service: initialisation,
// login, the account watcher, the exit dialog and the end of the process. Listener events may
// come on any thread of the service's own.
#pragma once

#include <memory>
#include <string>

namespace host {

class HostActivity;

// What a login tells the game of the user; the game reads only the display name.
struct UserRecord {
  std::string displayName;
};

class AccountInitListener {
 public:
  virtual ~AccountInitListener() = default;
  virtual void OnSuccess() {}
  virtual void OnFailure(int /*code*/, const std::string& /*message*/) {}
};

class LoginListener {
 public:
  virtual ~LoginListener() = default;
  virtual void OnSuccess(const UserRecord& /*user*/) {}
  virtual void OnFailure(int /*code*/, const std::string& /*message*/) {}
};

// Registered once; told of every account change and logout from then on.
class AccountListener {
 public:
  virtual ~AccountListener() = default;
  virtual void OnAccountChanged(const UserRecord& /*user*/) {}
  virtual void OnLoggedOut() {}
};

class ExitListener {
 public:
  virtual ~ExitListener() = default;
  // The player confirmed leaving the game in the host's dialog. A dismissed dialog says nothing.
  virtual void OnExitConfirmed() {}
};

class AccountService {
 public:
  virtual ~AccountService() = default;
  // Frame thread, all of them.
  virtual void Initialise(HostActivity& activity, const std::string& appKey, const std::string& cpId,
                          std::shared_ptr<AccountInitListener> listener) = 0;
  virtual void Login(HostActivity& activity, std::shared_ptr<LoginListener> listener) = 0;
  virtual void RegisterAccountWatcher(std::shared_ptr<AccountListener> listener) = 0;
  // The host's own dialog ("leave the game?"); the game draws nothing for it.
  virtual void ShowExitDialog(HostActivity& activity, std::shared_ptr<ExitListener> listener) = 0;
  // Ends the game's process (on the desktop: the frame loop ends after this frame).
  virtual void EndGameProcess(HostActivity& activity) = 0;
};

}  // namespace host
