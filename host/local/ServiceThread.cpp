// ServiceThread: a queue of tasks, one thread running them, and tickets to wait on.
#include "host/local/ServiceThread.h"

#include "engine/core/Log.h"
#include "host/local/Printable.h"

#include <exception>
#include <utility>

namespace host {

ServiceThread::ServiceThread(std::string name) : name_(std::move(name)) {
  thread_ = std::thread([this] { Run(); });
  id_ = thread_.get_id();
}

ServiceThread::~ServiceThread() { Stop(); }

uint64_t ServiceThread::Post(std::vector<Task> tasks) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    tasks.clear();  // their captures are released outside the lock
    return 0;
  }
  for (Task& task : tasks)
    if (task) {
      queue_.push_back(std::move(task));
      ++posted_;
    }
  const uint64_t ticket = posted_;
  lock.unlock();
  wake_.notify_one();
  return ticket;
}

uint64_t ServiceThread::Post(Task task) {
  std::vector<Task> one;
  one.push_back(std::move(task));
  return Post(std::move(one));
}

void ServiceThread::WaitFor(uint64_t ticket) {
  if (onThisThread()) {
    engine::Log::Error("{}: a wait for its own thread was refused (it would never end)", name_);
    return;
  }
  std::unique_lock lock(mutex_);
  ran_.wait(lock, [&] { return done_ >= ticket || stopping_; });
}

void ServiceThread::Stop() {
  std::deque<Task> dropped;  // released after the lock, once the thread is gone
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
  ran_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ServiceThread::Run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      engine::Log::Error("{}: a listener threw: {}", name_, Printable(e.what()));
    } catch (...) {
      engine::Log::Error("{}: a listener threw", name_);
    }
    task = nullptr;  // its captures go before the wait is over
    {
      std::lock_guard lock(mutex_);
      ++done_;
    }
    ran_.notify_all();
  }
}

}  // namespace host
