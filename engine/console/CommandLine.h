// CommandLine: one console line split into words. Words are separated by spaces; a word in
// double quotes may hold spaces (\" and \\ inside); a '#' that starts a word outside quotes
// begins a comment that runs to the end of the line.
#pragma once

#include "engine/core/Status.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CommandLine {
 public:
  struct Word {
    std::string text;  // without quotes, escapes applied
    size_t begin = 0;  // offsets of the word in line(), quotes included
    size_t end = 0;
    bool quoted = false;
  };

  // The words of the line; fails for an unterminated quote.
  static Result<CommandLine> Parse(std::string_view line);

  // The line without its comment and trailing blanks (word offsets refer to it).
  const std::string& line() const { return line_; }
  const std::vector<Word>& words() const { return words_; }
  size_t size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }
  const std::string& operator[](size_t i) const { return words_[i].text; }
  // The raw text from word `first` to the end of the line (quotes kept), or "".
  [[nodiscard]] std::string Rest(size_t first) const;
  // The raw text of words first..last inclusive.
  [[nodiscard]] std::string Span(size_t first, size_t last) const;

 private:
  std::string line_;
  std::vector<Word> words_;
};

}  // namespace engine
