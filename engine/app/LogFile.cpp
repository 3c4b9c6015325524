// LogFile: the file sink and the stderr filter.
#include "engine/app/LogFile.h"

namespace engine {

LogFile::LogFile(const std::string& folder, bool verbose) : verbose_(verbose) {
  const std::string path = folder + "/cribsheet.log";
  file_.reset(std::fopen(path.c_str(), "w"));
  if (file_) path_ = path;
  open_ = this;
  previous_ = Log::SetSink([this](LogLevel level, std::string_view line) { Write(level, line); });
  if (!file_) Log::Warning("log: cannot write '{}'; log lines go to stderr only", path);
}

LogFile::~LogFile() {
  Log::SetSink(std::move(previous_));
  if (open_ == this) open_ = nullptr;
}

void LogFile::Record(LogLevel level, std::string_view line) {
  if (!open_ || !open_->file_) return;
  const std::string one = Log::OneLine(line);
  std::fprintf(open_->file_.get(), "[%s] %s\n", LogLevelName(level), one.c_str());
  std::fflush(open_->file_.get());
}

void LogFile::Write(LogLevel level, std::string_view line) {
  // The log serialises its sink, so lines from service threads do not interleave.
  if (file_) {
    std::fprintf(file_.get(), "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
    std::fflush(file_.get());
  }
  if (level != LogLevel::Info || verbose_ || !file_)
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
}

}  // namespace engine
