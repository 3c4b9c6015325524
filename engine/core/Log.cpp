// Log: sink handling and the stderr default.
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// Turns each message into one bounded line and passes it to the installed sink, or to stderr when
// there is none. Write escapes the text before taking the mutex, then checks the level and calls
// the sink with the mutex held, so a sink must not itself log or call SetSink. LogCapture works by
// swapping in a sink of its own and restoring the earlier one.
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
LogLevel& MinimumLevel() {
  static LogLevel level = LogLevel::Info;
  return level;
}

}  // namespace

std::string Log::OneLine(std::string_view line) {
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
  std::string out;
  out.reserve(std::min(line.size(), kMaxLineLength) + 8);
  // Escaping stops a little past the limit, so a huge line costs no more than a long one.
  for (size_t i = 0; i < line.size() && out.size() <= kMaxLineLength; ++i) {
    // Unsigned, because where char is signed the bytes of a multibyte character would be negative,
    // pass the test below 0x20 and be escaped.
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7F)
      out += fmt::format("\\x{:02X}", c);
    else
      out += static_cast<char>(c);
  }
  // The loop leaves input unread only once the output exceeds the limit, so here the whole line
  // was kept.
  if (out.size() <= kMaxLineLength) return out;
  // Cut where a character begins, so that the line stays valid UTF-8.
  size_t cut = kMaxLineLength - kEllipsis.size();
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  // The cut starts at 2000 - 3 = 1997; if that byte continues a character begun at 1996, the
  // result is 1996 + 3 = 1999 bytes.
  out.resize(cut);
  out += kEllipsis;
  return out;
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view raw) {
  const std::string line = OneLine(raw);
  // Service threads log too, so the sink is guarded.
  std::lock_guard lock(SinkMutex());
  if (level < MinimumLevel()) return;
  if (CurrentSink()) {
    CurrentSink()(level, line);
    return;
  }
  std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
}

Log::Sink Log::SetSink(Sink sink) {
  std::lock_guard lock(SinkMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
  std::lock_guard lock(SinkMutex());
  MinimumLevel() = level;
}

LogCapture::LogCapture() {
  previous_ = Log::SetSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

// Nested captures must end in reverse order, or a sink pointing at a destroyed capture is put
// back.
LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const auto& l : lines_) n += l.level == level ? 1 : 0;
  return n;
}

}  // namespace engine
