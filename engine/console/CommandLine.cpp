// CommandLine: the console's word splitting and comments.
#include "engine/console/CommandLine.h"

namespace engine {
namespace {
// '\r' counts as a blank so that a script with CRLF line ends parses: RunScriptText splits at '\n'
// only.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

Result<CommandLine> CommandLine::Parse(std::string_view line) {
  CommandLine out;
  size_t i = 0, n = line.size();
  size_t cut = n;
  while (i < n) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    if (line[i] == '#') {
      cut = i;
      break;
    }
    Word w;
    w.begin = i;
    if (line[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i];
        if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          w.text += line[i + 1];
          i += 2;
          continue;
        }
        ++i;
        if (c == '"') {
          closed = true;
          break;
        }
        w.text += c;
      }
      if (!closed) return Status::Fail("unterminated quote");
    } else {
      while (i < n && !IsBlank(line[i])) w.text += line[i++];
    }
    // A quoted word ends at its closing quote even when no blank follows: "a"b gives two words, a
    // and b.
    w.end = i;
    out.words_.push_back(std::move(w));
  }
  // Only a suffix is cut off, so the offsets taken in `line` hold for line_ too.
  std::string_view kept = line.substr(0, cut);
  while (!kept.empty() && IsBlank(kept.back())) kept.remove_suffix(1);
  out.line_ = std::string(kept);
  return out;
}

std::string CommandLine::Rest(size_t first) const {
  if (first >= words_.size()) return {};
  return line_.substr(words_[first].begin);
}

std::string CommandLine::Span(size_t first, size_t last) const {
  if (first >= words_.size() || last < first) return {};
  // A `last` past the end means the last word.
  if (last >= words_.size()) last = words_.size() - 1;
  return line_.substr(words_[first].begin, words_[last].end - words_[first].begin);
}

}  // namespace engine
