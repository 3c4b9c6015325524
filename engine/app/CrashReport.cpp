// CrashReport: the report's text is kept ready in one of two fixed buffers, rebuilt with each
// log line and published by an atomic index, so that the signal handler only has to open a file
// and write bytes (async-signal-safe calls alone).
#include "engine/app/CrashReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>

namespace engine {
namespace {

constexpr size_t kBufferSize = 16384;
constexpr std::array<int, 5> kSignals{SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

// The mutex guards the strings and the log lines. The signal handler never takes it and reads only
// the fixed arrays, their lengths and the published index.
struct State {
  std::mutex mutex;
  std::string version;
  std::string scene;
  std::deque<std::string> lines;
  std::array<std::array<char, kBufferSize>, 2> text{};
  std::array<size_t, 2> length{};
  std::atomic<int> published{0};
  std::array<char, 4096> path{};    // the report file, for the handler
  std::array<char, 4200> notice{};  // its stderr line, for the handler
  size_t noticeLength = 0;
  bool installed = false;
};

State& S() {
  static State s;
  return s;
}

// Reads the guarded strings, so the caller must hold the mutex. Lines come out oldest first, and
// an empty reason leaves its line out.
std::string Compose(const State& s, std::string_view reason) {
  std::string out = "cribsheet " + s.version + "\n";
  if (!reason.empty()) out += "reason: " + std::string(reason) + "\n";
  out += "scene: " + (s.scene.empty() ? std::string("(none yet)") : s.scene) + "\n";
  out += "last log lines:\n";
  for (const std::string& line : s.lines) out += "  " + line + "\n";
  return out;
}

// With the mutex held: the text the handler would write now.
void Publish(State& s) {
  const std::string text = Compose(s, "a fatal signal (its number follows the report)");
  // Picks the buffer the handler is not being pointed at: 0 gives 1, and 1 gives 0. A relaxed load
  // is enough because the index is only stored here, under the mutex.
  const int next = 1 - s.published.load(std::memory_order_relaxed);
  // Text beyond the buffer size is cut off.
  const size_t n = std::min(text.size(), kBufferSize);
  std::memcpy(s.text[next].data(), text.data(), n);
  s.length[next] = n;
  // The release store pairs with the handler's acquire load: whoever sees the new index also sees
  // the text and length written before it.
  s.published.store(next, std::memory_order_release);
}

// Takes no lock, because the interrupted thread may already hold the mutex and would then wait for
// itself.
extern "C" void OnFatalSignal(int sig) {
  State& s = S();
  const int which = s.published.load(std::memory_order_acquire);
  const int fd = ::open(s.path.data(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    (void)!::write(fd, s.text[which].data(), s.length[which]);
    // "signal: N", without the formatting of the C library.
    char line[32] = "signal: ";
    // Eight is the length of "signal: ", so the digits follow directly.
    size_t n = 8;
    char digits[12];
    size_t d = 0;
    // Digits come out lowest first: 10 is stored as '0', '1' and the next loop turns it round. The
    // d == 0 test makes even zero yield one digit.
    for (unsigned v = static_cast<unsigned>(sig); d == 0 || v > 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0) line[n++] = digits[--d];
    line[n++] = '\n';
    (void)!::write(fd, line, n);
    ::close(fd);
    (void)!::write(STDERR_FILENO, s.notice.data(), s.noticeLength);
  }
  // With the default action restored, raising the signal again ends the process by that same
  // signal, so its parent still sees the real cause.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace

void CrashReport::Install(const std::string& folder, std::string_view version) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.version = std::string(version);
  const std::string path = folder + "/crash-report.txt";
  const std::string notice = "cribsheet: the game crashed; a report is in " + path + "\n";
  // The path must leave room for its terminating zero. Returning here on a first call leaves the
  // stored path empty, so WriteFatal returns empty too.
  if (path.size() >= s.path.size() || notice.size() >= s.notice.size()) return;  // a folder too deep to name
  std::memcpy(s.path.data(), path.c_str(), path.size() + 1);
  std::memcpy(s.notice.data(), notice.data(), notice.size());
  s.noticeLength = notice.size();
  // The text is published before any handler is set, so a signal arriving right afterwards finds a
  // report ready.
  Publish(s);
  // A repeated call still updates the path and version but does not set the handlers twice.
  if (UnderSanitizer() || s.installed) return;
  s.installed = true;
  for (int sig : kSignals) std::signal(sig, OnFatalSignal);
}

void CrashReport::Uninstall() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.installed) return;
  s.installed = false;
  for (int sig : kSignals) std::signal(sig, SIG_DFL);
}

void CrashReport::SetScene(std::string_view name) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.scene = std::string(name);
  Publish(s);
}

void CrashReport::NoteLine(LogLevel level, std::string_view line) {
  State& s = S();
  // Nothing may be logged while this lock is held: LogFile's sink calls NoteLine, which would lock
  // the same mutex again.
  std::lock_guard lock(s.mutex);
  s.lines.push_back("[" + std::string(LogLevelName(level)) + "] " + std::string(line));
  while (s.lines.size() > static_cast<size_t>(kLines)) s.lines.pop_front();
  Publish(s);
}

std::string CrashReport::WriteFatal(std::string_view reason) {
  State& s = S();
  std::string text;
  std::string path;
  {
    // The lock covers only the copying, so other threads can go on noting lines during the file
    // write.
    std::lock_guard lock(s.mutex);
    text = Compose(s, reason);
    path = s.path.data();
  }
  if (path.empty()) return {};
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return {};
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the condition so that the file is closed even after a short write; its
  // result counts because buffered bytes may fail only then.
  return std::fclose(f) == 0 && written ? path : std::string();
}

std::string CrashReport::Text() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return Compose(s, {});
}

}  // namespace engine
