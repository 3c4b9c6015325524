// Test support for the local host services: a journal of listener events (each with the thread
// it came on), listeners of every kind that write to it, a gate to hold a service thread in a
// listener, and fake views of the advertisement and the exit dialog.
#pragma once

#include "host/AccountService.h"
#include "host/AdService.h"
#include "host/HostViews.h"
#include "host/local/LocalHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hosttest {

// How long a wait lasts before the test calls it a hang. Only a guard: nothing is timed.
inline constexpr std::chrono::seconds kHangGuard{30};

class Journal {
 public:
  struct Entry {
    std::thread::id thread;
    std::string event;
  };

  void Add(std::string event) {
    {
      std::lock_guard lock(mutex_);
      entries_.push_back({std::this_thread::get_id(), std::move(event)});
    }
    changed_.notify_all();
  }
  [[nodiscard]] std::vector<Entry> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  [[nodiscard]] std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.event);
    return out;
  }
  [[nodiscard]] size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }
  // The threads the events came on, each once, in the order first seen.
  [[nodiscard]] std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    std::vector<std::thread::id> out;
    for (const Entry& e : entries_)
      if (std::find(out.begin(), out.end(), e.thread) == out.end()) out.push_back(e.thread);
    return out;
  }
  // Waits until there are at least `count` entries; false when the hang guard ran out.
  [[nodiscard]] bool WaitForSize(size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHangGuard, [&] { return entries_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Entry> entries_;
};

// Holds whoever waits on it until it is opened (or the hang guard runs out).
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  [[nodiscard]] bool Wait() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHangGuard, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

inline std::string Failure(const char* what, int code) { return std::string(what) + " " + std::to_string(code); }

class VideoRecorder : public host::VideoAdListener {
 public:
  explicit VideoRecorder(Journal& journal) : journal_(journal) {}
  void OnShown() override {
    if (onShown) onShown();
    journal_.Add("shown");
  }
  void OnShowFailed(int code, const std::string& /*message*/) override { journal_.Add(Failure("show failed", code)); }
  void OnClicked() override { journal_.Add("clicked"); }
  void OnClosed() override {
    journal_.Add("closed");
    if (onClosed) onClosed();
  }
  void OnCompleted() override { journal_.Add("completed"); }
  void OnSkipClicked() override { journal_.Add("skip clicked"); }
  void OnReward() override { journal_.Add("reward"); }

  // Run on the service's thread before / after the event is journalled.
  std::function<void()> onShown;
  std::function<void()> onClosed;

 private:
  Journal& journal_;
};

class InterstitialRecorder : public host::InterstitialAdListener {
 public:
  explicit InterstitialRecorder(Journal& journal) : journal_(journal) {}
  void OnShown() override { journal_.Add("shown"); }
  void OnShowFailed(int code, const std::string& /*message*/) override { journal_.Add(Failure("show failed", code)); }
  void OnClicked() override { journal_.Add("clicked"); }
  void OnClosed() override { journal_.Add("closed"); }

 private:
  Journal& journal_;
};

class AdInitRecorder : public host::AdInitListener {
 public:
  explicit AdInitRecorder(Journal& journal) : journal_(journal) {}
  void OnSuccess() override { journal_.Add("init ok"); }
  void OnFailure(int code, const std::string& /*message*/) override { journal_.Add(Failure("init failed", code)); }

 private:
  Journal& journal_;
};

class AccountInitRecorder : public host::AccountInitListener {
 public:
  explicit AccountInitRecorder(Journal& journal) : journal_(journal) {}
  void OnSuccess() override { journal_.Add("init ok"); }
  void OnFailure(int code, const std::string& /*message*/) override { journal_.Add(Failure("init failed", code)); }

 private:
  Journal& journal_;
};

class LoginRecorder : public host::LoginListener {
 public:
  explicit LoginRecorder(Journal& journal) : journal_(journal) {}
  void OnSuccess(const host::UserRecord& user) override { journal_.Add("login ok " + user.displayName); }
  void OnFailure(int code, const std::string& /*message*/) override { journal_.Add(Failure("login failed", code)); }

 private:
  Journal& journal_;
};

class AccountRecorder : public host::AccountListener {
 public:
  AccountRecorder(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void OnAccountChanged(const host::UserRecord& user) override { journal_.Add(name_ + " changed " + user.displayName); }
  void OnLoggedOut() override { journal_.Add(name_ + " logged out"); }

 private:
  Journal& journal_;
  std::string name_;
};

class ExitRecorder : public host::ExitListener {
 public:
  ExitRecorder(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void OnExitConfirmed() override { journal_.Add(name_ + " exit confirmed"); }

 private:
  Journal& journal_;
  std::string name_;
};

// The game's drawing of an advertisement, as far as the service sees it.
class FakeAdView : public host::AdView {
 public:
  void Present(std::shared_ptr<host::AdShow> show) override {
    shows.push_back(show);
    if (onPresent) onPresent(*show);
  }
  void Dismiss() override { ++dismissed; }

  std::vector<std::shared_ptr<host::AdShow>> shows;  // every one presented, in order
  int dismissed = 0;
  std::function<void(host::AdShow&)> onPresent;
};

class FakeDialogView : public host::DialogView {
 public:
  void ShowExitDialog(std::function<void(bool)> answerWith) override {
    ++showCalls;
    shown = true;
    answer = std::move(answerWith);
  }
  void HideExitDialog() override {
    ++hideCalls;
    shown = false;
  }
  [[nodiscard]] bool exitDialogShown() const override { return shown; }

  bool shown = false;
  int showCalls = 0;
  int hideCalls = 0;
  std::function<void(bool)> answer;
};

inline host::LocalHostOptions Lockstep(bool lockstep = true) {
  host::LocalHostOptions options;
  options.lockstep = lockstep;
  return options;
}

// Runs BeginFrame `count` times.
inline void Frames(host::LocalHost& services, int count) {
  for (int i = 0; i < count; ++i) services.BeginFrame();
}

}  // namespace hosttest
