// LogFile: where a run's log lines go. Every line is written to cribsheet.log in the data folder
// (a fresh file each run); stderr shows warnings and errors, and info lines too when verbose.
#pragma once

#include "engine/core/Log.h"

#include <cstdio>
#include <memory>
#include <string>

namespace engine {

class LogFile {
 public:
  // Installs itself as the log's sink; `folder` is the data folder.
  LogFile(const std::string& folder, bool verbose);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // The file's path; empty when it could not be opened (the lines still reach stderr).
  const std::string& path() const { return path_; }

  // Puts a line that the program prints on stderr by itself (its "cribsheet:" error) into the
  // open log file too, so that the file tells the whole story. Nothing happens without one.
  static void Record(LogLevel level, std::string_view line);

 private:
  void Write(LogLevel level, std::string_view line);

  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string path_;
  bool verbose_;
  Log::Sink previous_;
  static inline LogFile* open_ = nullptr;
};

}  // namespace engine
