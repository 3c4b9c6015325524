// TypeRegistry: lookups and field access helpers.
#include "engine/core/TypeRegistry.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace engine {

// Finds registered types and their members by name and uses the result to read, write or call into
// a live component. A member lookup starts at the given type and climbs the base chain, so the
// nearest declaration wins. The registry owns each TypeInfo on the heap, while its name and C++
// type maps hold plain pointers to the same entries. GetField, SetField and CallMethod start from
// the component's own typeInfo(), and a component without one is treated as having no such member.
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
  return "a value";
}

const FieldInfo* RecordInfo::FindField(std::string_view field) const {
  for (const auto& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

// Within one type the first match in registration order wins; a derived field hides a base field
// of the same name. `declaring` is written only on a hit, so callers must test the result before
// using it.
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

const std::function<void(Component&)>* TypeInfo::FindMethod(std::string_view method) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    // The maps compare with std::less<>, so a string_view is looked up without building a string.
    // The returned pointer addresses the map's own node, which later insertions do not move.
    auto it = t->methods.find(method);
    if (it != t->methods.end()) return &it->second;
  }
  return nullptr;
}

const std::function<void(Component&, int)>* TypeInfo::FindIntMethod(std::string_view method) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    auto it = t->intMethods.find(method);
    if (it != t->intMethods.end()) return &it->second;
  }
  return nullptr;
}

// Names are compared along the chain starting with the type itself, so a type is also an instance
// of its own name.
bool TypeInfo::IsA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == typeName) return true;
  return false;
}

TypeRegistry& TypeRegistry::Get() {
  // Built on the first call, so types can register during static initialisation whatever order the
  // .cpp files are initialised in.
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index cppType) {
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->cppType = cppType;
  // The reference outlives the move below: growing types_ moves the unique_ptrs, not the TypeInfo
  // they own.
  TypeInfo& ref = *info;
  types_.push_back(std::move(info));
  byName_[ref.name] = &ref;
  // typeid(void) marks a holder without a C++ type. Such holders would all share one key, so they
  // are reachable by name only.
  if (cppType != std::type_index(typeid(void))) byCpp_[cppType] = &ref;
  return ref;
}

TypeInfo& TypeRegistry::RegisterStatics(std::string name) {
  // A repeated call, or a name already taken by a component type, returns the existing entry, so
  // further values are added to it.
  if (auto it = byName_.find(name); it != byName_.end()) return *it->second;
  return Add(std::move(name), std::type_index(typeid(void)));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

// Matches the exact C++ type only: an unregistered subclass of a registered type gives nullptr,
// not its base.
const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
  auto it = byCpp_.find(std::type_index(type));
  return it == byCpp_.end() ? nullptr : it->second;
}

void TypeRegistry::ResetStatics() {
  for (const auto& t : types_)
    for (const FieldInfo& f : t->statics)
      if (f.reset) f.reset();
}

// The list is a snapshot in registration order; the pointers in it stay owned by the registry.
std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

// --- component field access ---

Result<Json> GetField(Component& component, std::string_view field) {
  const TypeInfo* declaring = nullptr;
  const FieldInfo* f = component.typeInfo() ? component.typeInfo()->FindField(field, &declaring) : nullptr;
  if (!f) return Status::Fail("no field '" + std::string(field) + "' on " + std::string(component.typeName()));
  // The getter expects a pointer to the class that declared the field, so the cast comes from
  // `declaring`, not from the component's own type. A successful FindField has always set it.
  return f->get(declaring->cast(component));
}

Status SetField(Component& component, std::string_view field, const Json& value, const ValueContext& ctx) {
  const TypeInfo* declaring = nullptr;
  const FieldInfo* f = component.typeInfo() ? component.typeInfo()->FindField(field, &declaring) : nullptr;
  if (!f) return Status::Fail("no field '" + std::string(field) + "' on " + std::string(component.typeName()));
  return f->set(declaring->cast(component), value, ctx);
}

namespace {

// A button whose listener clicks itself (or two that click each other) would recurse until the
// stack ran out: a method already running on the same component is not entered again.
template <typename Fn>
void CallGuarded(Component& component, std::string_view method, const void* fn, Fn&& call) {
  // Each instantiation has its own list per thread, one for each CallMethod overload. That is
  // enough, because the overloads take `fn` from different maps and so never share an address. If
  // A calls B and B calls A, the second A still finds the first A's entry.
  thread_local std::vector<std::pair<const Component*, const void*>> running;
  for (const auto& [c, f] : running)
    if (c == &component && f == fn) {
      Log::Error("{}: {}.{} called again while it runs (a listener loop); the inner call is skipped",
                 component.gameObject().path(), component.typeName(), method);
      return;
    }
  running.emplace_back(&component, fn);
  // The destructor removes the entry even when the call throws; otherwise the method would stay
  // blocked on that component for this thread. Calls nest, so the last entry is always the one to
  // remove.
  struct Pop {
    ~Pop() { running.pop_back(); }
  } pop;
  call();
}

}  // namespace

bool CallMethod(Component& component, std::string_view method) {
  const auto* fn = component.typeInfo() ? component.typeInfo()->FindMethod(method) : nullptr;
  if (!fn) return false;
  CallGuarded(component, method, fn, [&] { (*fn)(component); });
  // True means that the method exists, even when the guard skipped the call.
  return true;
}

bool CallMethod(Component& component, std::string_view method, int argument) {
  const auto* fn = component.typeInfo() ? component.typeInfo()->FindIntMethod(method) : nullptr;
  if (!fn) return false;
  CallGuarded(component, method, fn, [&] { (*fn)(component, argument); });
  return true;
}

}  // namespace engine
