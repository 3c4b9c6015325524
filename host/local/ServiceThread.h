// ServiceThread: the worker thread one local host service answers on. Work handed to it runs in
// the order it was handed over; the frame thread can wait until a given piece of it has run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

class ServiceThread {
 public:
  using Task = std::function<void()>;

  // Starts the thread; `name` is what its log lines say.
  explicit ServiceThread(std::string name);
  // Stop().
  ~ServiceThread();
  ServiceThread(const ServiceThread&) = delete;
  ServiceThread& operator=(const ServiceThread&) = delete;

  // Any thread. Queues the tasks, in order, and returns the ticket of the last one (WaitFor).
  // After Stop they are dropped and the ticket is 0, which WaitFor does not wait for.
  uint64_t Post(std::vector<Task> tasks);
  uint64_t Post(Task task);
  // Blocks until every task up to `ticket` has run, or the thread stopped. On the thread itself
  // it does not wait (it would never return) and logs an error.
  void WaitFor(uint64_t ticket);
  // Drops the tasks that have not started, lets the running one finish and joins. A task that
  // throws is logged and the thread goes on with the next. Called again, does nothing.
  void Stop();

  [[nodiscard]] std::thread::id id() const { return id_; }
  [[nodiscard]] bool onThisThread() const { return std::this_thread::get_id() == id_; }

 private:
  void Run();

  const std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;  // work arrived, or stopping
  std::condition_variable ran_;   // a task ran, or stopping
  std::deque<Task> queue_;
  uint64_t posted_ = 0;
  uint64_t done_ = 0;
  bool stopping_ = false;
  std::thread thread_;
  std::thread::id id_;
};

}  // namespace host
