// Timed sequences: C++20 coroutines that a component starts with StartSequence and that
// wait for the next frame or for seconds of scaled game time. The engine's scheduler owns
// every coroutine frame it is given, so a frame never outlives its component.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>

namespace engine {

class Component;
class SequenceScheduler;

// A small copyable handle to a started sequence; stale handles are harmless.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
};

enum class WaitKind { None, NextFrame, Seconds };

class Sequence {
 public:
  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0.0;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  // Hands the coroutine frame over (to the scheduler).
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_{};
};

// co_await NextFrame{}: resume in the timed-sequence step of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().waitKind = WaitKind::NextFrame;
    h.promise().waitSeconds = 0.0;
  }
  void await_resume() const noexcept {}
};

// co_await WaitForSeconds{s}: resume once s seconds of scaled game time have passed.
struct WaitForSeconds {
  double seconds = 0.0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().waitKind = WaitKind::Seconds;
    h.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
