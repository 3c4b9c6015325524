// Preferences: a small persistent key-value store (ints, floats, strings) kept in
// preferences.json in the data folder. Changes stay in memory until Flush.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Preferences {
 public:
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int fallback = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view fallback = {});
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the store atomically; false (and an error line) when the file cannot be written.
  static bool Flush();
  // The file behind the store.
  static std::string filePath();
  // Forgets the in-memory store so the next use reads the file again (tests, data-folder changes).
  static void Reload();
};

}  // namespace engine
