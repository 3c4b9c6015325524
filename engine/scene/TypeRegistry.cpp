// TypeRegistry: lookups, the value codecs that are not templates, and field access helpers.
#include "engine/scene/TypeRegistry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <cmath>
#include <limits>

namespace engine {

// Keeps the table of reflected types and converts field values to and from JSON. Add stores each
// TypeInfo and indexes it by name and, for real C++ types, by type_index; member lookups then walk
// from a type up its base chain. GetField, SetField and CallMethod start at the component's own
// TypeInfo, find the entry and run it on that component. The codecs here return an empty string on
// success and an error text otherwise, and they assign their output only on success, so a rejected
// value leaves the old one in place.
const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool: return "a bool";
    case FieldKind::Int: return "an integer";
    case FieldKind::Float: return "a number";
    case FieldKind::String: return "a string";
    case FieldKind::Char: return "a character";
    case FieldKind::Vector2: return "a 2-vector";
    case FieldKind::Vector3: return "a 3-vector";
    case FieldKind::Vector4: return "a 4-vector";
    case FieldKind::Rotation: return "Euler angles";
    case FieldKind::Color: return "a colour";
    case FieldKind::Object: return "an object path";
    case FieldKind::ComponentRef: return "a component's object path";
    case FieldKind::Array: return "an array";
    case FieldKind::Record: return "a record";
  }
  // The switch has no default, so a value outside the listed kinds falls through to this neutral
  // wording.
  return "a value";
}

const FieldInfo* RecordInfo::FindField(std::string_view field) const {
  for (const auto& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

// Searches this type's own fields before those of its bases, so a field redeclared in a derived
// type hides the inherited one. On a hit, declaring receives the type that holds the field, which
// can be a base of this one; on a miss it is left untouched.
const FieldInfo* TypeInfo::FindField(std::string_view field, const TypeInfo** declaring) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == field) {
        if (declaring) *declaring = t;
        return &f;
      }
  return nullptr;
}

const FieldInfo* TypeInfo::FindStatic(std::string_view field) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->statics)
      if (f.name == field) return &f;
  return nullptr;
}

// The returned pointer refers to the entry stored in the type that declares the method. Components
// of different derived types therefore get the same pointer for an inherited method, and
// CallMethod relies on it as the method's identity.
const std::function<void(Component&)>* TypeInfo::FindMethod(std::string_view method) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    auto it = t->methods.find(method);
    if (it != t->methods.end()) return &it->second;
  }
  return nullptr;
}

// The walk starts at this type itself, so a type counts as being its own kind as well as that of
// each base.
bool TypeInfo::IsA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == typeName) return true;
  return false;
}

TypeRegistry& TypeRegistry::Get() {
  // Built on the first call, so code that registers types during static initialisation finds a
  // ready registry whatever order the source files are initialised in.
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index cppType) {
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->cppType = cppType;
  // Taken before info is moved into types_. The TypeInfo lives on the heap, so this reference and
  // the pointers in both indexes stay valid when types_ grows.
  TypeInfo& ref = *info;
  types_.push_back(std::move(info));
  byName_[ref.name] = &ref;
  // typeid(void) marks an entry that has a name but no C++ type. Indexing it would make all such
  // entries share one key.
  if (cppType != std::type_index(typeid(void))) byCpp_[cppType] = &ref;
  return ref;
}

// Returns the existing entry when the name is already known, so statics can be added to a
// registered type. Otherwise it creates an entry that can be found by name only.
TypeInfo& TypeRegistry::RegisterStatics(std::string name) {
  if (auto it = byName_.find(name); it != byName_.end()) return *it->second;
  return Add(std::move(name), std::type_index(typeid(void)));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
  auto it = byCpp_.find(std::type_index(type));
  return it == byCpp_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  // Lists the types in the order they were added. The pointers are borrowed; the registry keeps
  // ownership.
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

// --- codecs ---

std::string ValueCodec<int>::FromJson(const Json& j, int& out, const ValueContext&) {
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    // The range test runs on the 64-bit value, before the narrowing cast: 2147483647 passes and
    // 2147483648 is refused.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return "expected a 32-bit integer";
    out = static_cast<int>(v);
    return {};
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Accepts a float that holds a whole number, so 3.0 becomes 3 while 3.5 is refused. NaN fails
    // the floor comparison; infinity passes it but fails the magnitude bound, which also keeps the
    // cast within int.
    if (std::floor(d) == d && std::fabs(d) < 2147483648.0) {
      out = static_cast<int>(d);
      return {};
    }
  }
  return "expected an integer";
}

std::string ValueCodec<float>::FromJson(const Json& j, float& out, const ValueContext&) {
  if (!j.is_number()) return "expected a number";
  double d = j.get<double>();
  // Cast down, a larger number would be infinity, and one infinity makes a camera NaN.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return "expected a number within the float range (about 3.4e38)";
  out = static_cast<float>(d);
  return {};
}

Json ValueCodec<char16_t>::ToJson(char16_t v) {
  // UTF-8 of one BMP character.
  std::string s;
  auto c = static_cast<uint32_t>(v);
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes carry 5 and 6 bits. U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::string ValueCodec<char16_t>::FromJson(const Json& j, char16_t& out, const ValueContext&) {
  // A number is taken as the UTF-16 code unit itself, so 65 yields 'A'.
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v < 0 || v > 0xFFFF) return "expected a character";
    out = static_cast<char16_t>(v);
    return {};
  }
  if (!j.is_string()) return "expected a one-character string";
  const std::string s = j.get<std::string>();
  // Plain char may be signed, and a byte above 0x7F would then be negative and pass the "< 0x80"
  // test below. Reading it as unsigned char prevents that.
  auto u = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && u(0) < 0x80) {
    out = u(0);
  } else if (s.size() == 2 && (u(0) & 0xE0) == 0xC0) {
    // Reverses the two-byte form of ToJson: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    out = static_cast<char16_t>(((u(0) & 0x1F) << 6) | (u(1) & 0x3F));
  } else if (s.size() == 3 && (u(0) & 0xF0) == 0xE0) {
    out = static_cast<char16_t>(((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F));
  } else {
    // Empty strings, strings of several characters and four-byte UTF-8 sequences end here; the
    // last need more than the 16 bits of a char16_t.
    return "expected a one-character string";
  }
  return {};
}

namespace {
// Requires exactly n finite numbers within the float range and returns the caller's expected text
// for any mismatch. Elements are stored as they are read, so a late failure leaves out partly
// filled; callers pass a local array and copy it only on success.
std::string ReadFloats(const Json& j, float* out, size_t n, const char* expected) {
  if (!j.is_array() || j.size() != n) return expected;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return expected;
    double d = j[i].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return expected;
    out[i] = static_cast<float>(d);
  }
  return {};
}
// Returns -1 for a character that is not a hex digit, which callers must check before combining
// digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string ValueCodec<Vector2>::FromJson(const Json& j, Vector2& out, const ValueContext&) {
  float v[2];
  std::string e = ReadFloats(j, v, 2, "expected [x, y]");
  if (e.empty()) out = {v[0], v[1]};
  return e;
}

std::string ValueCodec<Vector3>::FromJson(const Json& j, Vector3& out, const ValueContext&) {
  float v[3];
  std::string e = ReadFloats(j, v, 3, "expected [x, y, z]");
  if (e.empty()) out = {v[0], v[1], v[2]};
  return e;
}

std::string ValueCodec<Vector4>::FromJson(const Json& j, Vector4& out, const ValueContext&) {
  float v[4];
  std::string e = ReadFloats(j, v, 4, "expected [x, y, z, w]");
  if (e.empty()) out = {v[0], v[1], v[2], v[3]};
  return e;
}

Json ValueCodec<Quaternion>::ToJson(const Quaternion& q) {
  // Rotations are written as three Euler angles, not four quaternion components, matching what
  // FromJson reads. Several angle triples can describe one rotation, so the angles may differ from
  // those first entered.
  Vector3 e = math::EulerAngles(q);
  return Json::array({e.x, e.y, e.z});
}

std::string ValueCodec<Quaternion>::FromJson(const Json& j, Quaternion& out, const ValueContext&) {
  float v[3];
  std::string e = ReadFloats(j, v, 3, "expected Euler angles [x, y, z] in degrees");
  if (e.empty()) out = math::Euler(Vector3(v[0], v[1], v[2]));
  return e;
}

std::string ValueCodec<Color>::FromJson(const Json& j, Color& out, const ValueContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      // Each step reads the two digits after position i, skipping the '#', and i / 2 selects the
      // channel. "#FF8000" gives 1, 128/255 (about 0.502) and 0; alpha keeps its preset 1 because
      // only the nine-character form has a fourth pair.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return "expected a colour \"#RRGGBB\" or [r, g, b, a]";
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      out = {c[0], c[1], c[2], c[3]};
      return {};
    }
    return "expected a colour \"#RRGGBB\" or [r, g, b, a]";
  }
  // Presetting 1 makes a three-element array opaque. Array elements are stored as given, without
  // the division by 255 used for hex digits.
  float v[4] = {1, 1, 1, 1};
  if (j.is_array() && j.size() == 3) {
    std::string e = ReadFloats(j, v, 3, "expected a colour [r, g, b, a]");
    if (!e.empty()) return e;
  } else {
    std::string e = ReadFloats(j, v, 4, "expected a colour [r, g, b, a]");
    if (!e.empty()) return e;
  }
  out = {v[0], v[1], v[2], v[3]};
  return {};
}

std::string ValueCodec<GameObject*>::FromJson(const Json& j, GameObject*& out, const ValueContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return {};
  }
  if (!j.is_string()) return "expected an object path or null";
  std::string p = j.get<std::string>();
  // A context without a resolver is treated like a path that matches nothing: the caller gets an
  // error, not a silent null reference.
  GameObject* o = ctx.resolveObject ? ctx.resolveObject(p) : nullptr;
  if (!o) return "no object at path '" + p + "'";
  out = o;
  return {};
}

// Resolves the path to an object, then lets pick choose the component on it. JSON null clears the
// reference without calling pick; a missing object and a missing component give different errors.
std::string ResolveComponentRef(const Json& j, Component*& out, const ValueContext& ctx,
                                const std::function<Component*(GameObject&)>& pick) {
  if (j.is_null()) {
    out = nullptr;
    return {};
  }
  if (!j.is_string()) return "expected an object path or null";
  std::string p = j.get<std::string>();
  GameObject* o = ctx.resolveObject ? ctx.resolveObject(p) : nullptr;
  if (!o) return "no object at path '" + p + "'";
  Component* c = pick(*o);
  if (!c) return "the object '" + p + "' has no component of the expected type";
  out = c;
  return {};
}

// --- component field access ---

Json GetField(Component& component, std::string_view field, std::string* error) {
  const TypeInfo* declaring = nullptr;
  const FieldInfo* f = component.typeInfo() ? component.typeInfo()->FindField(field, &declaring) : nullptr;
  if (!f) {
    if (error) *error = "no field '" + std::string(field) + "' on " + std::string(component.typeName());
    // This becomes a JSON null, which a field may also hold, so a caller that must tell the two
    // apart has to pass error.
    return nullptr;
  }
  // The accessor belongs to the type that declares the field, so the component is converted by
  // that type's cast, not by that of its most derived type.
  return f->get(declaring->cast(component));
}

std::string SetField(Component& component, std::string_view field, const Json& value, const ValueContext& ctx) {
  const TypeInfo* declaring = nullptr;
  const FieldInfo* f = component.typeInfo() ? component.typeInfo()->FindField(field, &declaring) : nullptr;
  if (!f) return "no field '" + std::string(field) + "' on " + std::string(component.typeName());
  return f->set(declaring->cast(component), value, ctx);
}

// Returns false only when no such method exists. A skipped re-entrant call still returns true,
// because the method was found.
bool CallMethod(Component& component, std::string_view method) {
  const auto* fn = component.typeInfo() ? component.typeInfo()->FindMethod(method) : nullptr;
  if (!fn) return false;
  // A button whose listener clicks itself (or two that click each other) would recurse until
  // the stack ran out: a method already running on the same component is not entered again.
  thread_local std::vector<std::pair<const Component*, const void*>> running;
  // Both parts of the pair must match: the same method may run on another component, and another
  // method on this one. The list is per thread, so calls on other threads don't count.
  for (const auto& [c, f] : running)
    if (c == &component && f == fn) {
      Log::Error("{}: {}.{} called again while it runs (a listener loop); the inner call is skipped",
                 component.gameObject().path(), component.typeName(), method);
      return true;
    }
  running.emplace_back(&component, fn);
  // The destructor removes the entry even if the method throws; otherwise that method would stay
  // blocked on this component for the rest of the thread. Nested calls finish in reverse order, so
  // the last entry is the right one.
  struct Pop {
    ~Pop() { running.pop_back(); }
  } pop;
  (*fn)(component);
  return true;
}

}  // namespace engine
