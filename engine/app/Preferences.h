// Preferences: a small persistent key-value store (ints, floats, strings) kept in
// preferences.json in the config folder (Application::configPath). Changes stay in memory until
// Flush.
#pragma once

#include "engine/core/Status.h"

#include <string>
#include <string_view>

namespace engine {

class Preferences {
 public:
  static void SetInt(std::string_view key, int value);
  [[nodiscard]] static int GetInt(std::string_view key, int fallback = 0);
  static void SetFloat(std::string_view key, float value);
  [[nodiscard]] static float GetFloat(std::string_view key, float fallback = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] static std::string GetString(std::string_view key, std::string_view fallback = {});
  [[nodiscard]] static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the store atomically; logs an error and fails (with the file's reason) when the file
  // cannot be written.
  static Status Flush();
  // The file behind the store.
  [[nodiscard]] static std::string filePath();
  // Forgets the in-memory store so the next use reads the file again (tests, data-folder changes).
  static void Reload();
};

}  // namespace engine
