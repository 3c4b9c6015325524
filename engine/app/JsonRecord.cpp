// JsonRecord: file reading, atomic writing and parsing.
#include "engine/app/JsonRecord.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace engine {
namespace {

constexpr std::string_view kTempMarker = ".tmp";

// The temporary of one write: "<file>.tmp<pid>.<n>".
std::string TempName(const std::string& path, unsigned n) {
  return path + std::string(kTempMarker) + std::to_string(::getpid()) + "." + std::to_string(n);
}

// The pid of a temporary's name when it is one of `file`'s, else 0.
long TempOwner(const std::string& name, const std::string& file) {
  std::string prefix = file + std::string(kTempMarker);
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string_view rest = std::string_view(name).substr(prefix.size());
  size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size() || dot > 10) return 0;
  for (size_t i = 0; i < rest.size(); ++i)
    if (i != dot && (rest[i] < '0' || rest[i] > '9')) return 0;
  return std::stol(std::string(rest.substr(0, dot)));
}

// The rename is durable only once the folder's entry is on disk too.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Thrown by the nesting check to stop the parser at the first level too deep.
struct TooDeep {};

}  // namespace

std::string JsonRecord::Dump(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

void JsonRecord::RemoveStaleTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string file = target.filename().string();
  if (file.empty()) return;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    long pid = TempOwner(it->path().filename().string(), file);
    // Our own temporaries may belong to a write in progress on another thread.
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;  // still running
    std::error_code removeError;
    fs::remove(it->path(), removeError);
  }
}

bool JsonRecord::WriteFileAtomic(const std::string& path, std::string_view text, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
      error = "cannot create the folder '" + target.parent_path().string() + "': " + ec.message();
      return false;
    }
  }
  // A temporary name of this process and call, so that two writers never share one.
  static std::atomic<unsigned> counter{0};
  RemoveStaleTemporaries(path);
  std::string temp = TempName(path, counter.fetch_add(1));
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    error = "cannot open '" + temp + "' for writing: " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  // The data must be on disk before the rename makes it the file.
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    error = "cannot write '" + temp + "': " + std::strerror(errno);
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    error = "cannot replace '" + path + "': " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  SyncFolder(target.parent_path());
  return true;
}

bool JsonRecord::ReadFile(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A name the file system refuses (too long, say) is "no such file", not an exception.
    std::error_code ec;
    bool exists = std::filesystem::exists(path, ec);
    error = "cannot read '" + path + "' (" + (exists ? "unreadable" : ec ? ec.message() : "no such file") + ")";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool JsonRecord::ParseText(std::string_view text, Json& out, std::string& error) {
  auto depthCheck = [](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxDepth) throw TooDeep{};
    return true;
  };
  try {
    out = Json::parse(text.begin(), text.end(), depthCheck, true, true);
  } catch (const TooDeep&) {
    error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the
    // prefix; out_of_range (a number too large for a double) lands here as well.
    std::string what = e.what();
    auto pos = what.find("] ");
    error = pos == std::string::npos ? what : what.substr(pos + 2);
    return false;
  }
  return true;
}

}  // namespace engine
