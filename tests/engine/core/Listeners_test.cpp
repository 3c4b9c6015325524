// Listeners: called in the order they came; one removed as they run (itself or a later one) is
// not called again, and one added as they run waits for the next call.
#include "engine/core/Listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ListenersTest, RemovalsAndAdditionsWhileCallingTakeEffectSafely) {
  engine::Listeners<int> listeners;
  std::vector<std::string> heard;
  int second = 0, third = 0, late = 0;
  (void)listeners.Add([&](int v) { heard.push_back("first " + std::to_string(v)); });
  second = listeners.Add([&](int v) {
    heard.push_back("second " + std::to_string(v));
    listeners.Remove(second);  // goes as it runs
    listeners.Remove(third);   // and takes a later one with it
    late = listeners.Add([&](int w) { heard.push_back("late " + std::to_string(w)); });
  });
  third = listeners.Add([&](int v) { heard.push_back("third " + std::to_string(v)); });
  listeners.Call(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1"}));
  heard.clear();
  listeners.Call(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 2", "late 2"}));
  EXPECT_NE(late, 0);
}

}  // namespace
