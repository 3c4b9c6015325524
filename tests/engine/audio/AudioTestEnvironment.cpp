// The audio tests' disk cache: a folder of their own for the whole run, so that clips the tests
// make never land in (or come from) the user's cache; removed when the run ends.
#include "engine/audio/AudioClipLibrary.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class AudioCacheEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("cribsheet-audio-tests-cache-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    engine::AudioClipLibrary::SetCacheFolder(folder_.string());
  }
  void TearDown() override {
    engine::AudioClipLibrary::Get().StopBuilds();
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path folder_;
};

// Registered before main, as gtest's environments are; gtest owns it and frees it at the end.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new AudioCacheEnvironment);  // NOLINT(cppcoreguidelines-owning-memory)

}  // namespace
