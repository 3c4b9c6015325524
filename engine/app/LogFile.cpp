// LogFile: the file sink and the stderr filter.
#include "engine/app/LogFile.h"

#include "engine/app/CrashReport.h"

namespace engine {

namespace {
// A log line as it stands in the file and on stderr: "[warning] text".
void PrintLine(std::FILE* to, LogLevel level, std::string_view line) {
  std::fprintf(to, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
}
}  // namespace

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
  CrashReport::NoteLine(level, Log::OneLine(line));
  if (!open_ || !open_->file_) return;
  PrintLine(open_->file_.get(), level, Log::OneLine(line));
  std::fflush(open_->file_.get());
}

void LogFile::Write(LogLevel level, std::string_view line) {
  // The log serialises its sink, so lines from service threads do not interleave.
  CrashReport::NoteLine(level, line);
  if (file_) {
    PrintLine(file_.get(), level, line);
    std::fflush(file_.get());
  }
  if (level != LogLevel::Info || verbose_ || !file_) PrintLine(stderr, level, line);
}

}  // namespace engine
