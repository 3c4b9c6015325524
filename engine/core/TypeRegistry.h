// TypeRegistry: every component type registers its name, its fields (authored and run-time),
// its parameterless methods and its class-wide values, once. The same registry serves the
// scene loader, the console and Invoke. Values cross it as JSON: references as object paths.
// This header only describes and finds types; the builders that register them, and the JSON
// codecs behind each field, are in engine/scene/TypeBuilder.h (included by .cpp files only).
#pragma once

#include "engine/core/Status.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
class GameObject;

using Json = nlohmann::json;

// GCC's -Wshadow takes the scoped Vector2..4 below for the engine's vector types; only
// FieldKind:: names them, so nothing is hidden.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Char,
  Vector2,
  Vector3,
  Vector4,
  Rotation,
  Color,
  Object,
  ComponentRef,
  Array,
  Record
};
#pragma GCC diagnostic pop
[[nodiscard]] const char* FieldKindName(FieldKind kind);

// How a value being set finds the objects its references name.
struct ValueContext {
  std::function<GameObject*(std::string_view path)> resolveObject;
};

struct FieldInfo;
struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  [[nodiscard]] const FieldInfo* FindField(std::string_view field) const;
};

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool authored = true;                      // scene files may set it; run-time fields are for the console only
  bool readOnly = false;                     // a property without a setter
  std::string refType;                       // ComponentRef: the component type's registered name (may be empty)
  std::shared_ptr<const FieldInfo> element;  // Array: how one element reads and writes
  std::shared_ptr<const RecordInfo> record;  // Record: the record's own fields
  // `owner` points to the declaring type's object (see TypeInfo::cast), or is null for a
  // class-wide value. set fails with what was expected.
  std::function<Json(const void* owner)> get;
  std::function<Status(void* owner, const Json& value, const ValueContext& ctx)> set;
  // A class-wide value: puts back the value it had when it was registered (null when it has
  // no setter, and for a reference to an object, which follows its object).
  std::function<void()> reset;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::type_index cppType{typeid(void)};
  std::vector<FieldInfo> fields;
  std::vector<FieldInfo> statics;
  std::map<std::string, std::function<void(Component&)>, std::less<>> methods;
  // Methods that take one integer (a level number, say), by their own names.
  std::map<std::string, std::function<void(Component&, int)>, std::less<>> intMethods;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  // From a component of this type (or a derived one) to the pointer its fields expect.
  std::function<void*(Component&)> cast;

  // A field of this type or of a base; `declaring` receives the type that declared it.
  [[nodiscard]] const FieldInfo* FindField(std::string_view field, const TypeInfo** declaring = nullptr) const;
  [[nodiscard]] const FieldInfo* FindStatic(std::string_view field) const;
  [[nodiscard]] const std::function<void(Component&)>* FindMethod(std::string_view method) const;
  [[nodiscard]] const std::function<void(Component&, int)>* FindIntMethod(std::string_view method) const;
  [[nodiscard]] bool IsA(std::string_view typeName) const;
};

class TypeRegistry {
 public:
  [[nodiscard]] static TypeRegistry& Get();

  // Registers T under `name`, with Base's fields and methods inherited (Base may be
  // Component or Behaviour for none). T::Reflect(TypeBuilder<T>&) is called when present.
  template <typename T, typename Base>
  TypeInfo& Register(std::string name);  // defined in engine/scene/TypeBuilder.h
  // Registers a class-wide-only holder (Time, Screen) that is no component.
  TypeInfo& RegisterStatics(std::string name);

  [[nodiscard]] const TypeInfo* Find(std::string_view name) const;
  [[nodiscard]] const TypeInfo* Find(const std::type_info& type) const;
  [[nodiscard]] std::vector<const TypeInfo*> All() const;
  // Every class-wide value back to the value it had when its type was registered (the start
  // of the program): a fresh game in the same process, or a test that starts clean.
  void ResetStatics();

 private:
  TypeInfo& Add(std::string name, std::type_index cppType);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byCpp_;
};

// Component helpers used by the loader and the console.
// Reads a registered field of a component; fails for an unknown field.
Result<Json> GetField(Component& component, std::string_view field);
// Writes a registered field; fails for an unknown field or with what the value should have been.
Status SetField(Component& component, std::string_view field, const Json& value, const ValueContext& ctx);
// Calls a registered method; false when the type has no such method.
[[nodiscard]] bool CallMethod(Component& component, std::string_view method);
// Calls a registered method that takes one integer; false when the type has none of that name.
[[nodiscard]] bool CallMethod(Component& component, std::string_view method, int argument);

}  // namespace engine
