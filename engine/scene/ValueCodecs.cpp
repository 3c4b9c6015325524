// The value codecs that are not templates: numbers, characters, vectors, rotations, colours
// and references.
#include "engine/scene/TypeBuilder.h"

#include <cmath>
#include <limits>

namespace engine {

// Converts JSON to and from the non-template value types, reporting through Status, which tests
// true on success and carries a message on failure. Each reader validates first and assigns out
// only once the whole value is accepted. The vector, rotation and colour readers share ReadFloats
// for number arrays, and ResolveComponentRef builds on the GameObject* reader. Object paths are
// looked up through the resolver in the ValueContext; the other codecs ignore the context.
Status ValueCodec<int>::FromJson(const Json& j, int& out, const ValueContext&) {
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return Status::Fail("expected a 32-bit integer");
    out = static_cast<int>(v);
    return {};
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // The floor test admits whole values such as -7.0 and turns away 7.25. The magnitude test must
    // precede the cast, since converting an out-of-range double to int is undefined.
    if (std::floor(d) == d && std::fabs(d) < 2147483648.0) {
      out = static_cast<int>(d);
      return {};
    }
  }
  return Status::Fail("expected an integer");
}

Status ValueCodec<float>::FromJson(const Json& j, float& out, const ValueContext&) {
  if (!j.is_number()) return Status::Fail("expected a number");
  double d = j.get<double>();
  // Cast down, a larger number would be infinity, and one infinity makes a camera NaN.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    return Status::Fail("expected a number within the float range (about 3.4e38)");
  out = static_cast<float>(d);
  return {};
}

Json ValueCodec<char16_t>::ToJson(char16_t v) {
  // UTF-8 of one BMP character.
  std::string s;
  // Widened to an unsigned 32-bit value so the comparisons and shifts below work on the plain
  // code.
  auto c = static_cast<uint32_t>(v);
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes carry 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

Status ValueCodec<char16_t>::FromJson(const Json& j, char16_t& out, const ValueContext&) {
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v < 0 || v > 0xFFFF) return Status::Fail("expected a character");
    out = static_cast<char16_t>(v);
    return {};
  }
  if (!j.is_string()) return Status::Fail("expected a one-character string");
  const std::string s = j.get<std::string>();
  auto u = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // The byte count and the lead byte's high bits must agree, so "ab" is refused although it has
  // two bytes: 0x61 & 0xE0 is 0x60, not 0xC0.
  if (s.size() == 1 && u(0) < 0x80) {
    out = u(0);
  } else if (s.size() == 2 && (u(0) & 0xE0) == 0xC0) {
    out = static_cast<char16_t>(((u(0) & 0x1F) << 6) | (u(1) & 0x3F));
  } else if (s.size() == 3 && (u(0) & 0xF0) == 0xE0) {
    // Joins 4, 6 and 6 payload bits: E4 B8 AD gives 0x4000 | 0xE00 | 0x2D = 0x4E2D.
    out = static_cast<char16_t>(((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F));
  } else {
    return Status::Fail("expected a one-character string");
  }
  return {};
}

namespace {
// The length must match n exactly, with no padding or truncation. For [1, 2, "x"] two floats are
// already stored when the third fails, so out must be scratch space until the Status is checked.
Status ReadFloats(const Json& j, float* out, size_t n, const char* expected) {
  if (!j.is_array() || j.size() != n) return Status::Fail(expected);
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return Status::Fail(expected);
    double d = j[i].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return Status::Fail(expected);
    out[i] = static_cast<float>(d);
  }
  return {};
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Status ValueCodec<Vector2>::FromJson(const Json& j, Vector2& out, const ValueContext&) {
  float v[2];
  Status e = ReadFloats(j, v, 2, "expected [x, y]");
  // A true Status means all elements were read; v may be partly uninitialised otherwise and must
  // not be used.
  if (e) out = {v[0], v[1]};
  return e;
}

Status ValueCodec<Vector3>::FromJson(const Json& j, Vector3& out, const ValueContext&) {
  float v[3];
  Status e = ReadFloats(j, v, 3, "expected [x, y, z]");
  if (e) out = {v[0], v[1], v[2]};
  return e;
}

Status ValueCodec<Vector4>::FromJson(const Json& j, Vector4& out, const ValueContext&) {
  float v[4];
  Status e = ReadFloats(j, v, 4, "expected [x, y, z, w]");
  if (e) out = {v[0], v[1], v[2], v[3]};
  return e;
}

// Emits the x, y, z angle array that FromJson takes, so a saved rotation can be read back.
Json ValueCodec<Quaternion>::ToJson(const Quaternion& q) {
  Vector3 e = math::EulerAngles(q);
  return Json::array({e.x, e.y, e.z});
}

Status ValueCodec<Quaternion>::FromJson(const Json& j, Quaternion& out, const ValueContext&) {
  float v[3];
  Status e = ReadFloats(j, v, 3, "expected Euler angles [x, y, z] in degrees");
  if (e) out = math::Euler(Vector3(v[0], v[1], v[2]));
  return e;
}

Status ValueCodec<Color>::FromJson(const Json& j, Color& out, const ValueContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 1 for the form without an alpha pair. "#00FF0080" fills all four channels,
      // ending with 128/255, about 0.502.
      float c[4] = {1, 1, 1, 1};
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return Status::Fail("expected a colour \"#RRGGBB\" or [r, g, b, a]");
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      out = {c[0], c[1], c[2], c[3]};
      return {};
    }
    return Status::Fail("expected a colour \"#RRGGBB\" or [r, g, b, a]");
  }
  float v[4] = {1, 1, 1, 1};
  // Only a three-element array takes the short path and keeps alpha at 1. Everything else,
  // including values that are not arrays, goes to the four-element read, which produces the error.
  if (j.is_array() && j.size() == 3) {
    Status e = ReadFloats(j, v, 3, "expected a colour [r, g, b, a]");
    if (!e) return e;
  } else {
    Status e = ReadFloats(j, v, 4, "expected a colour [r, g, b, a]");
    if (!e) return e;
  }
  out = {v[0], v[1], v[2], v[3]};
  return {};
}

Status ValueCodec<GameObject*>::FromJson(const Json& j, GameObject*& out, const ValueContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return {};
  }
  if (!j.is_string()) return Status::Fail("expected an object path or null");
  std::string p = j.get<std::string>();
  GameObject* o = ctx.resolveObject ? ctx.resolveObject(p) : nullptr;
  // A path that finds nothing is an error and leaves out unchanged; only JSON null clears the
  // reference.
  if (!o) return Status::Fail("no object at path '" + p + "'");
  out = o;
  return {};
}

Status ResolveComponentRef(const Json& j, Component*& out, const ValueContext& ctx,
                           const std::function<Component*(GameObject&)>& pick) {
  GameObject* o = nullptr;
  if (Status found = ValueCodec<GameObject*>::FromJson(j, o, ctx); !found) return found;
  // After a successful read, a null object can only mean JSON null, because an unresolved path has
  // already returned above.
  if (!o) {
    out = nullptr;
    return {};
  }
  Component* c = pick(*o);
  // j is known to be a string here, since null and other kinds have returned earlier, so reading
  // the path for the message cannot fail on its type.
  if (!c) return Status::Fail("the object '" + j.get<std::string>() + "' has no component of the expected type");
  out = c;
  return {};
}

}  // namespace engine
