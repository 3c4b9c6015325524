// The service thread under the local host services: order, waits, stopping, throwing work.
#include "host/local/ServiceThread.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(LocalHostServiceThread, RunsTasksInOrderAndWaitsForATicket) {
  host::ServiceThread thread("test");
  std::vector<int> ran;  // written by the thread only, read after the wait
  std::thread::id ranOn;
  uint64_t ticket = 0;
  // Only the last ticket is kept: tasks run in posting order, so waiting for it covers all 100.
  for (int i = 0; i < 100; ++i)
    ticket = thread.Post([&ran, &ranOn, i] {
      ran.push_back(i);
      ranOn = std::this_thread::get_id();
    });
  thread.WaitFor(ticket);
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_EQ(ranOn, thread.id());
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(LocalHostServiceThread, AThrowingTaskIsLoggedAndTheNextOnesRun) {
  engine::LogCapture log;
  host::ServiceThread thread("test");
  int ran = 0;
  (void)thread.Post([] { throw std::runtime_error("bad\nnews"); });
  (void)thread.Post([] { throw 3; });
  thread.WaitFor(thread.Post([&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "test: a listener threw: badnews"));
  // The second error is the thrown int, which is no std::exception and so has no message to quote.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

TEST(LocalHostServiceThread, AWaitOnItsOwnThreadIsRefusedRatherThanHanging) {
  engine::LogCapture log;
  host::ServiceThread thread("test");
  bool returned = false;
  thread.WaitFor(thread.Post([&] {
    // No task has ticket 1000, and this thread is the one that would have to reach it, so really
    // waiting here would also hang the outer WaitFor.
    thread.WaitFor(1000);
    returned = true;
  }));
  EXPECT_TRUE(returned);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "its own thread"));
}

TEST(LocalHostServiceThread, AfterStopNothingRunsAndWaitsReturn) {
  host::ServiceThread thread("test");
  thread.Stop();
  bool ran = false;
  // Ticket 0 says the task was not taken. The wait below names a ticket that was never handed out
  // and must still return, and a second Stop must do no harm.
  EXPECT_EQ(thread.Post([&] { ran = true; }), 0u);
  thread.WaitFor(5);
  thread.Stop();
  EXPECT_FALSE(ran);
}

}  // namespace
