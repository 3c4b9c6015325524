// JsonRecord: file reading, atomic writing and parsing.
#include "engine/app/JsonRecord.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace engine {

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
  std::string temp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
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
  return true;
}

bool JsonRecord::ReadFile(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read '" + path + "' (" + (std::filesystem::exists(path) ? "unreadable" : "no such file") + ")";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool JsonRecord::ParseText(std::string_view text, Json& out, std::string& error) {
  try {
    out = Json::parse(text.begin(), text.end(), nullptr, true, true);
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the prefix.
    std::string what = e.what();
    auto pos = what.find("] ");
    error = pos == std::string::npos ? what : what.substr(pos + 2);
    return false;
  }
  return true;
}

}  // namespace engine
