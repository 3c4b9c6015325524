// FileIO: whole-file reading and atomic writing.
#include "engine/core/FileIO.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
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

Status WriteFileAtomic(const std::string& path, std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) return Status::Fail("cannot create the folder '" + target.parent_path().string() + "': " + ec.message());
  }
  // A temporary name of this process and call, so that two writers never share one.
  static std::atomic<unsigned> counter{0};
  RemoveStaleTemporaries(path);
  std::string temp = TempName(path, counter.fetch_add(1));
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return Status::Fail("cannot open '" + temp + "' for writing: " + std::strerror(errno));
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  // The data must be on disk before the rename makes it the file.
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    Status failure = Status::Fail("cannot write '" + temp + "': " + std::strerror(errno));
    fs::remove(temp, ec);
    return failure;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    Status failure = Status::Fail("cannot replace '" + path + "': " + ec.message());
    fs::remove(temp, ec);
    return failure;
  }
  SyncFolder(target.parent_path());
  return Status::Ok();
}

Result<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A name the file system refuses (too long, say) is "no such file", not an exception.
    std::error_code ec;
    bool exists = std::filesystem::exists(path, ec);
    return Result<std::string>::Fail("cannot read '" + path + "' (" +
                                     (exists ? "unreadable"
                                      : ec   ? ec.message()
                                             : "no such file") +
                                     ")");
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace engine
