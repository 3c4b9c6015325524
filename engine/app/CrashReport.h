// CrashReport: a short report of a run that ended badly (the version, the scene, the last log
// lines), written as crash-report.txt in the data folder, with one line on stderr saying where.
// A crash (a fatal signal) writes it from the signal handler; a fatal error (no first scene, no
// window) through WriteFatal.
#pragma once

#include "engine/core/Log.h"

#include <string>
#include <string_view>

namespace engine {

class CrashReport {
 public:
  // Once, on the frame thread, before anything can crash: where the report goes, and the
  // handlers of the fatal signals (not under the sanitizers, which report crashes themselves).
  static void Install(const std::string& folder, std::string_view version);
  // Puts the default handlers back; nothing is written after this.
  static void Uninstall();
  // What the report names: the scene that ran, and the last log lines (kept as they come).
  static void SetScene(std::string_view name);
  static void NoteLine(LogLevel level, std::string_view line);
  // Writes the report with `reason` first; its path, or empty when it could not be written.
  static std::string WriteFatal(std::string_view reason);
  // The report's text as it would be written now (tests).
  [[nodiscard]] static std::string Text();

  static constexpr int kLines = 20;
};

}  // namespace engine
