// ValueText: printing by field kind, and a small reader for the printed forms.
#include "engine/console/ValueText.h"
#include "engine/scene/TypeBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

// Converts between a field's Json value and the text a person types or reads, with the field's
// kind choosing the form both ways. Parse puts a Reader over the text, and ReadValue descends
// through arrays and records, handing down the same Reader so that each level goes on where the
// last one stopped. Print recurses in the other direction. The topLevel flag is true just for the
// outermost value, where a vector's brackets or a string's quotes may be left out because the end
// of the text ends the value.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
// No x, n or i here, so hex, "nan" and "inf" never reach strtod, which would accept them.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

size_t VectorSize(FieldKind kind) {
  switch (kind) {
    case FieldKind::Vector2: return 2;
    case FieldKind::Vector3:
    case FieldKind::Rotation: return 3;
    case FieldKind::Vector4: return 4;
    default: return 0;
  }
}

// A cursor over text it does not own, so the text must outlive it. Number and Quoted put the
// cursor back at the start of the token when they fail.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  void Skip() {
    while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
  }
  bool AtEnd() {
    Skip();
    return i_ >= s_.size();
  }
  char Peek() {
    Skip();
    return i_ < s_.size() ? s_[i_] : '\0';
  }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }
  std::string Word() {
    Skip();
    size_t b = i_;
    while (i_ < s_.size() && IsWordChar(s_[i_])) ++i_;
    return std::string(s_.substr(b, i_ - b));
  }
  bool Number(double& out) {
    Skip();
    size_t b = i_;
    while (i_ < s_.size() && IsNumberChar(s_[i_])) ++i_;
    if (b == i_) return false;
    std::string run(s_.substr(b, i_ - b));
    char* end = nullptr;
    out = std::strtod(run.c_str(), &end);
    // strtod must use up the whole run: "1.5.2" stops after "1.5" and is refused, and "1e999" is
    // refused because it overflows to infinity.
    if (end != run.c_str() + run.size() || !std::isfinite(out)) {
      i_ = b;
      return false;
    }
    return true;
  }
  // A double-quoted string with \" \\ \n \t escapes; false when there is none or it is open.
  bool Quoted(std::string& out) {
    if (Peek() != '"') return false;
    size_t b = i_++;
    out.clear();
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return true;
      if (c == '\\' && i_ < s_.size()) {
        char e = s_[i_++];
        // An escape other than n or t stands for the character itself, which is how an escaped
        // quote or backslash comes through.
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        continue;
      }
      out += c;
    }
    i_ = b;
    return false;
  }
  // Everything up to the end of the text (top level) or up to , ] } (inside brackets), trimmed.
  std::string Bare(bool toEnd) {
    Skip();
    size_t b = i_;
    // Quotes and escapes mean nothing here, so inside brackets a path that holds a comma, ] or }
    // has to be quoted.
    if (toEnd) {
      i_ = s_.size();
    } else {
      while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != ']' && s_[i_] != '}') ++i_;
    }
    std::string_view v = s_.substr(b, i_ - b);
    while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
    return std::string(v);
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

// Brings a typed number to what a float can hold: 0.1 becomes about 0.10000000149, so it can equal
// a float field's value read back.
double RoundToFloat(double v) { return static_cast<double>(static_cast<float>(v)); }

// Commas are optional: "(1, 2, 3)", "[1 2 3]" and, at top level, "1 2 3" each give three numbers.
// A comma must be followed by a number, so "(1, 2,)" fails. The count is left to the caller; "()"
// succeeds with none.
Status ReadNumbers(Reader& r, bool topLevel, std::vector<double>& out) {
  out.clear();
  char close = 0;
  if (r.Eat('('))
    close = ')';
  else if (r.Eat('['))
    close = ']';
  else if (!topLevel)
    return Status::Fail("expected (x, y, ...)");
  for (;;) {
    if (close && r.Eat(close)) return {};
    if (!close && r.AtEnd()) return {};
    if (!out.empty()) r.Eat(',');
    double d;
    if (!r.Number(d)) return Status::Fail("expected a number");
    out.push_back(RoundToFloat(d));
  }
}

Status ReadValue(const FieldInfo& f, Reader& r, bool topLevel, Json& out);

Status ReadVector(const FieldInfo& f, Reader& r, bool topLevel, Json& out) {
  size_t n = VectorSize(f.kind);
  std::vector<double> v;
  Status read = ReadNumbers(r, topLevel, v);
  std::string expected = n == 2 ? "expected (x, y)" : n == 3 ? "expected (x, y, z)" : "expected (x, y, z, w)";
  if (!read || v.size() != n) return Status::Fail(expected);
  out = Json(v);
  if (f.kind == FieldKind::Rotation) {
    // The Euler angles a rotation reads back as, each in [0, 360).
    Quaternion q;
    Status e = ValueCodec<Quaternion>::FromJson(out, q, ValueContext{});
    if (!e) return e;
    out = ValueCodec<Quaternion>::ToJson(q);
  }
  return {};
}

// Accepts a quoted string, a bare # code, or three or four numbers, and leaves it to the codec to
// judge the text. The round trip through Color gives out the codec's own form however the colour
// was typed.
Status ReadColor(Reader& r, bool topLevel, Json& in, Json& out) {
  if (r.Peek() == '"') {
    std::string s;
    if (!r.Quoted(s)) return Status::Fail("expected a colour");
    in = s;
  } else if (r.Peek() == '#') {
    in = r.Bare(topLevel);
  } else {
    std::vector<double> v;
    Status read = ReadNumbers(r, topLevel, v);
    if (!read || (v.size() != 3 && v.size() != 4)) return Status::Fail("expected a colour (r, g, b, a) or \"#RRGGBB\"");
    in = Json(v);
  }
  Color c;
  Status e = ValueCodec<Color>::FromJson(in, c, ValueContext{});
  if (!e) return e;
  out = ValueCodec<Color>::ToJson(c);
  return {};
}

Status ReadValue(const FieldInfo& f, Reader& r, bool topLevel, Json& out) {
  switch (f.kind) {
    case FieldKind::Bool: {
      std::string w = r.Word();
      if (w == "true" || w == "false") {
        out = w == "true";
        return {};
      }
      return Status::Fail("expected true or false");
    }
    case FieldKind::Int: {
      double d;
      // "1e3" passes as 1000 and "2.5" fails; the accepted range is -2147483647 to 2147483647.
      if (!r.Number(d) || std::floor(d) != d || std::fabs(d) >= 2147483648.0) return Status::Fail("expected an integer");
      out = static_cast<int64_t>(d);
      return {};
    }
    case FieldKind::Float: {
      double d;
      if (!r.Number(d)) return Status::Fail("expected a number");
      out = RoundToFloat(d);
      return {};
    }
    case FieldKind::String:
    case FieldKind::Char: {
      std::string s;
      if (r.Peek() == '"') {
        if (!r.Quoted(s)) return Status::Fail("expected a closing quote");
      } else if (topLevel) {
        // Unquoted text is taken whole, commas included; inside a list or record its end would be
        // unclear, so quotes are required there.
        s = r.Bare(true);
      } else {
        return Status::Fail("expected a quoted string");
      }
      out = s;
      return {};
    }
    case FieldKind::Vector2:
    case FieldKind::Vector3:
    case FieldKind::Vector4:
    case FieldKind::Rotation: return ReadVector(f, r, topLevel, out);
    case FieldKind::Color: {
      Json in;
      return ReadColor(r, topLevel, in, out);
    }
    case FieldKind::Object:
    case FieldKind::ComponentRef: {
      std::string s;
      if (r.Peek() == '"') {
        if (!r.Quoted(s)) return Status::Fail("expected a closing quote");
        // A quoted "null" remains a path of that name; the bare word below means no object.
        out = s;
        return {};
      }
      s = r.Bare(topLevel);
      if (s.empty()) return Status::Fail("expected an object path or null");
      out = s == "null" ? Json(nullptr) : Json(s);
      return {};
    }
    case FieldKind::Array: {
      if (!f.element) return Status::Fail("the field cannot be written");
      if (!r.Eat('[')) return Status::Fail("expected [a, b, ...]");
      out = Json::array();
      if (r.Eat(']')) return {};
      for (;;) {
        Json e;
        Status read = ReadValue(*f.element, r, false, e);
        // Elements count from 0 and prefixes stack up: a bad member in the second record of a list
        // reads "element 1: speed: expected a number".
        if (!read) return Status::Fail("element " + std::to_string(out.size()) + ": " + read.error());
        out.push_back(std::move(e));
        if (r.Eat(']')) return {};
        if (!r.Eat(',')) return Status::Fail("expected , or ] after element " + std::to_string(out.size() - 1));
      }
    }
    case FieldKind::Record: {
      if (!f.record) return Status::Fail("the field cannot be written");
      if (!r.Eat('{')) return Status::Fail("expected {name: value, ...}");
      out = Json::object();
      if (r.Eat('}')) return {};
      for (;;) {
        std::string key;
        if (r.Peek() == '"') {
          if (!r.Quoted(key)) return Status::Fail("expected a member name");
        } else {
          key = r.Word();
        }
        const FieldInfo* member = f.record->FindField(key);
        if (!member) return Status::Fail("unknown member '" + key + "'");
        if (!r.Eat(':')) return Status::Fail("expected : after '" + key + "'");
        Json v;
        Status read = ReadValue(*member, r, false, v);
        if (!read) return Status::Fail(key + ": " + read.error());
        // Members may come in any order or be left out; a name given twice keeps its last value.
        out[key] = std::move(v);
        if (r.Eat('}')) return {};
        if (!r.Eat(',')) return Status::Fail("expected , or } after '" + key + "'");
      }
    }
  }
  return Status::Fail("the field cannot be written");
}

}  // namespace

std::string ValueText::FormatNumber(double value) {
  if (value == 0.0) value = 0.0;  // no "-0" from rotations read back
  char buf[64];
  // Nine significant digits are enough for a float to survive printing and reading: 0.1f prints as
  // 0.100000001 and reads back as the same float.
  std::snprintf(buf, sizeof buf, "%.9g", value);
  return buf;
}

std::string ValueText::Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Quotes and backslashes are escaped so that Reader::Quoted does not end early or drop them; a
    // newline is escaped below to keep the printed value on one line.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// A value whose Json type does not fit the field's kind breaks out of the switch and prints as
// plain Json, so a mismatch is shown rather than hidden.
std::string ValueText::Print(const FieldInfo& field, const Json& value) {
  if (value.is_null()) return "null";
  switch (field.kind) {
    case FieldKind::Bool:
      if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
      break;
    case FieldKind::Int:
      if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
      if (value.is_number()) return FormatNumber(value.get<double>());
      break;
    case FieldKind::Float:
      if (value.is_number()) return FormatNumber(value.get<double>());
      break;
    case FieldKind::String:
    case FieldKind::Char:
      if (value.is_string()) return Quote(value.get<std::string>());
      break;
    case FieldKind::Vector2:
    case FieldKind::Vector3:
    case FieldKind::Vector4:
    case FieldKind::Rotation:
    case FieldKind::Color:
      if (value.is_array()) {
        std::string out = "(";
        for (size_t i = 0; i < value.size(); ++i)
          out += (i ? ", " : "") + (value[i].is_number() ? FormatNumber(value[i].get<double>())
                                                         : value[i].dump(-1, ' ', false, Json::error_handler_t::replace));
        return out + ")";
      }
      break;
    case FieldKind::Object:
    case FieldKind::ComponentRef:
      if (value.is_string()) return value.get<std::string>();
      break;
    case FieldKind::Array:
      if (value.is_array() && field.element) {
        std::string out = "[";
        for (size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + Print(*field.element, value[i]);
        return out + "]";
      }
      break;
    case FieldKind::Record:
      if (value.is_object() && field.record) {
        std::string out = "{";
        bool first = true;
        for (const FieldInfo& m : field.record->fields) {
          if (!value.contains(m.name)) continue;
          out += (first ? "" : ", ") + m.name + ": " + Print(m, value[m.name]);
          first = false;
        }
        return out + "}";
      }
      break;
  }
  // Invalid UTF-8 is replaced here, since dump would throw on it by default.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Result<Json> ValueText::Parse(const FieldInfo& field, std::string_view text) {
  Reader r(text);
  // Blank text is refused for every kind, so an empty string has to be typed as a pair of quotes.
  if (r.AtEnd()) return Status::Fail("expected a value");
  Json v;
  if (Status read = ReadValue(field, r, true, v); !read) return read;
  // Catches leftovers such as the second word of "true false"; an unquoted string leaves none, as
  // it takes the rest of the text.
  if (!r.AtEnd()) return Status::Fail("unexpected text after the value");
  return v;
}

}  // namespace engine
