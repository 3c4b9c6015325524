// Translator: the lookup from a written text to the text shown, exact entries first, then the
// entries with placeholders, the most specific (longest fixed part) first.
#include "engine/ui/Translator.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace engine::ui {

namespace {

// Part of a source text: fixed text, or a placeholder's index.
struct Piece {
  std::string literal;
  // -1 marks fixed text; Split and Match tell the two kinds apart by the sign.
  int placeholder = -1;
};

struct Pattern {
  std::string key;
  std::vector<Piece> pieces;
  size_t literalBytes = 0;
  size_t slots = 0;  // the highest placeholder index, plus one
};

struct State {
  bool active = false;
  StringTable display;
  // A lookup takes two steps, from source text to key here and from key to the text in `display`.
  std::unordered_map<std::string, std::string> exact;  // source text -> key
  std::vector<Pattern> patterns;
  std::set<std::string, std::less<>> reported;  // texts already logged as missing
  // Starts at 1 because Text uses 0 for a label that has not been translated yet.
  uint32_t version = 1;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
State& S() {
  static State s;
  return s;
}

// Captured parts are translated too, a few levels deep at most.
constexpr int kMaxDepth = 3;

// "{0} / {1}" becomes placeholder 0, the text " / " and placeholder 1. A brace that starts no
// valid placeholder stays in the fixed text.
std::vector<Piece> Split(std::string_view text) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < text.size();) {
    size_t length = 0;
    if (int index = StringTable::PlaceholderAt(text, i, length); index >= 0) {
      pieces.push_back(Piece{{}, index});
      i += length;
      continue;
    }
    // Opens a fixed piece only at the start or after a placeholder, so two fixed pieces never
    // stand side by side.
    if (pieces.empty() || pieces.back().placeholder >= 0) pieces.emplace_back();
    pieces.back().literal += text[i++];
  }
  return pieces;
}

// UTF-8 continuation bytes have 10 as their top bits; a cut in front of one would split a
// character.
bool IsBoundary(std::string_view text, size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// Whether `text` from `at` matches the pieces from `i`; each placeholder takes the shortest
// non-empty run of whole characters that lets the rest match.
bool Match(const std::vector<Piece>& pieces, size_t i, std::string_view text, size_t at, std::vector<std::string_view>& captures) {
  // The pieces must use up the whole text; anything left over sends the search back to try a
  // longer capture.
  if (i == pieces.size()) return at == text.size();
  const Piece& piece = pieces[i];
  if (piece.placeholder < 0) {
    if (text.substr(at).substr(0, piece.literal.size()) != piece.literal) return false;
    return Match(pieces, i + 1, text, at + piece.literal.size(), captures);
  }
  // Knowing the fixed text that follows lets the loop skip ends that cannot match without
  // recursing.
  const std::string* next = i + 1 < pieces.size() && pieces[i + 1].placeholder < 0 ? &pieces[i + 1].literal : nullptr;
  for (size_t end = at + 1; end <= text.size(); ++end) {
    if (!IsBoundary(text, end)) continue;
    if (next && text.substr(end).substr(0, next->size()) != *next) continue;
    // A failed attempt may leave captures behind, so they mean something only when the whole match
    // succeeds. For "{0}-{1}" and "a-b-c", 0 takes "a" and 1 grows from "b" to "b-c".
    captures[static_cast<size_t>(piece.placeholder)] = text.substr(at, end - at);
    if (Match(pieces, i + 1, text, end, captures)) return true;
  }
  return false;
}

// Runs once over the shown text, so braces inside an inserted part are not expanded again. A
// placeholder with no part for its index stays as written.
std::string Fill(std::string_view shown, const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < shown.size();) {
    size_t length = 0;
    int index = StringTable::PlaceholderAt(shown, i, length);
    if (index >= 0 && static_cast<size_t>(index) < parts.size()) {
      out += parts[static_cast<size_t>(index)];
      i += length;
    } else {
      out += shown[i++];
    }
  }
  return out;
}

// The shown text of `text`, or none when no entry matches. `untranslated` is set when a
// captured part with CJK characters had no entry of its own.
std::optional<std::string> Lookup(std::string_view text, int depth, bool& untranslated) {
  State& s = S();
  if (auto it = s.exact.find(std::string(text)); it != s.exact.end()) {
    const std::string* shown = s.display.Find(it->second);
    if (shown) return *shown;
    // A key the display table lacks ends the lookup here; the patterns are not tried.
    return std::nullopt;
  }
  for (const Pattern& p : s.patterns) {
    std::vector<std::string_view> captures(p.slots);
    if (!Match(p.pieces, 0, text, 0, captures)) continue;
    const std::string* shown = s.display.Find(p.key);
    if (!shown) return std::nullopt;
    std::vector<std::string> parts(captures.size());
    for (size_t i = 0; i < captures.size(); ++i) {
      // An index the pattern skips has an empty capture: a pattern with only {1} has two slots,
      // and slot 0 stays empty.
      if (captures[i].empty()) continue;
      std::optional<std::string> part = depth < kMaxDepth ? Lookup(captures[i], depth + 1, untranslated) : std::nullopt;
      // The flag is shared by all levels, so a missing part deep inside marks the whole text.
      if (!part && Translator::HasCjk(captures[i])) untranslated = true;
      parts[i] = part ? *part : std::string(captures[i]);
    }
    return Fill(*shown, parts);
  }
  return std::nullopt;
}

void ReportOnce(std::string_view text) {
  State& s = S();
  if (s.reported.count(text)) return;
  s.reported.emplace(text);
  Log::Warning("the text \"{}\" has no entry in the {} strings; shown as written", text, s.display.language());
}

}  // namespace

void Translator::Clear() {
  State& s = S();
  // Returns without moving the version, so clearing an inactive translator does not make labels
  // translate again.
  if (!s.active) return;
  s.active = false;
  s.display = {};
  s.exact.clear();
  s.patterns.clear();
  s.reported.clear();
  ++s.version;
}

void Translator::Use(const StringTable& source, const StringTable& display) {
  Clear();
  State& s = S();
  // Needed besides the step in Clear, which does nothing when no translation was active. Labels
  // compare versions for equality, so a step of two does no harm.
  ++s.version;
  s.display = display;
  for (const auto& [key, text] : source.entries()) {
    std::vector<Piece> pieces = Split(text);
    const bool composed = std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.placeholder >= 0; });
    if (!composed) {
      // emplace keeps the entry already there. The source entries come in key order, so of "a.ok"
      // and "b.ok" with the same text, "a.ok" is used.
      auto [it, added] = s.exact.emplace(text, key);
      if (!added)
        Log::Warning("{} strings: \"{}\" and \"{}\" have the same text; \"{}\" is used", source.language(), it->second, key,
                     it->second);
      continue;
    }
    Pattern p{key, std::move(pieces)};
    for (const Piece& piece : p.pieces) {
      p.literalBytes += piece.literal.size();
      // Fixed text has placeholder -1, which becomes 0 here and leaves the slot count unchanged.
      p.slots = std::max(p.slots, static_cast<size_t>(piece.placeholder + 1));
    }
    if (p.literalBytes == 0) {
      Log::Warning("{} strings: \"{}\" is nothing but placeholders and would match every text; left out", source.language(), key);
      continue;
    }
    s.patterns.push_back(std::move(p));
  }
  // The most specific first, then in key order (the sort is stable).
  std::stable_sort(s.patterns.begin(), s.patterns.end(),
                   [](const Pattern& a, const Pattern& b) { return a.literalBytes > b.literalBytes; });
  s.active = true;
}

bool Translator::active() { return S().active; }

std::string Translator::language() { return S().active ? S().display.language() : std::string(); }

uint32_t Translator::version() { return S().version; }

std::string Translator::Translate(std::string_view text) {
  if (!S().active || text.empty()) return std::string(text);
  bool untranslated = false;
  std::optional<std::string> shown = Lookup(text, 0, untranslated);
  if (shown && !untranslated) return *shown;
  // Text without CJK characters, such as a plain number, passes through unreported when it has no
  // entry.
  if (!shown && !HasCjk(text)) return std::string(text);
  ReportOnce(text);
  // A match with an untranslated part is still shown, with that part as written, after the whole
  // text has been reported.
  return shown ? *shown : std::string(text);
}

bool Translator::HasCjk(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0;
    // A byte that cannot start a character keeps length 1 and code point 0, so the scan steps over
    // it.
    size_t n = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1Fu;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0Fu;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07u;
      n = 4;
    }
    // A character cut off at the end stops the scan before its missing bytes are read.
    if (i + n > text.size()) break;
    // Each continuation byte adds six bits: E4 B8 AD gives 4, then 0x138, then 0x4E2D, which lies
    // in the first range below.
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    i += n;
    const bool cjk = (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                     (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
    if (cjk) return true;
  }
  return false;
}

}  // namespace engine::ui
