// TypeBuilder: how a type registers itself with the TypeRegistry (fields, properties, methods,
// class-wide values) and the JSON codec of every value type a field can hold. Only .cpp files
// include it; headers declare `static void Reflect(TypeBuilder<T>&)` against
// engine/core/ReflectFwd.h.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"
#include "engine/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// --- value codecs: how one C++ type reads from and writes to JSON ---
template <typename T, typename = void>
struct ValueCodec;

template <typename T, typename = void>
struct HasReflectRecord : std::false_type {};
template <typename T>
struct HasReflectRecord<T, std::void_t<decltype(T::Reflect(std::declval<RecordBuilder<T>&>()))>> : std::true_type {};

template <>
struct ValueCodec<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static Json ToJson(bool v) { return v; }
  static Status FromJson(const Json& j, bool& out, const ValueContext&) {
    if (!j.is_boolean()) return Status::Fail("expected true or false");
    out = j.get<bool>();
    return {};
  }
};
template <>
struct ValueCodec<int> {
  static constexpr FieldKind kind = FieldKind::Int;
  static Json ToJson(int v) { return v; }
  static Status FromJson(const Json& j, int& out, const ValueContext&);
};
template <>
struct ValueCodec<float> {
  static constexpr FieldKind kind = FieldKind::Float;
  static Json ToJson(float v) { return v; }
  static Status FromJson(const Json& j, float& out, const ValueContext&);
};
template <>
struct ValueCodec<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
  static Json ToJson(const std::string& v) { return v; }
  static Status FromJson(const Json& j, std::string& out, const ValueContext&) {
    if (!j.is_string()) return Status::Fail("expected a string");
    out = j.get<std::string>();
    return {};
  }
};
template <>
struct ValueCodec<char16_t> {
  static constexpr FieldKind kind = FieldKind::Char;
  static Json ToJson(char16_t v);
  static Status FromJson(const Json& j, char16_t& out, const ValueContext&);
};
template <>
struct ValueCodec<Vector2> {
  static constexpr FieldKind kind = FieldKind::Vector2;
  static Json ToJson(const Vector2& v) { return Json::array({v.x, v.y}); }
  static Status FromJson(const Json& j, Vector2& out, const ValueContext&);
};
template <>
struct ValueCodec<Vector3> {
  static constexpr FieldKind kind = FieldKind::Vector3;
  static Json ToJson(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
  static Status FromJson(const Json& j, Vector3& out, const ValueContext&);
};
template <>
struct ValueCodec<Vector4> {
  static constexpr FieldKind kind = FieldKind::Vector4;
  static Json ToJson(const Vector4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
  static Status FromJson(const Json& j, Vector4& out, const ValueContext&);
};
// Rotations read and write as Euler angles in degrees.
template <>
struct ValueCodec<Quaternion> {
  static constexpr FieldKind kind = FieldKind::Rotation;
  static Json ToJson(const Quaternion& q);
  static Status FromJson(const Json& j, Quaternion& out, const ValueContext&);
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct ValueCodec<Color> {
  static constexpr FieldKind kind = FieldKind::Color;
  static Json ToJson(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
  static Status FromJson(const Json& j, Color& out, const ValueContext&);
};
template <>
struct ValueCodec<GameObject*> {
  static constexpr FieldKind kind = FieldKind::Object;
  static Json ToJson(const GameObject* o) { return o ? Json(o->path()) : Json(nullptr); }
  static Status FromJson(const Json& j, GameObject*& out, const ValueContext& ctx);
};

Status ResolveComponentRef(const Json& j, Component*& out, const ValueContext& ctx,
                           const std::function<Component*(GameObject&)>& pick);

template <typename T>
struct ValueCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr FieldKind kind = FieldKind::ComponentRef;
  static Json ToJson(const T* c) { return c ? Json(c->gameObject().path()) : Json(nullptr); }
  static Status FromJson(const Json& j, T*& out, const ValueContext& ctx) {
    Component* found = nullptr;
    Status read = ResolveComponentRef(j, found, ctx, [](GameObject& o) -> Component* { return o.GetComponent<T>(); });
    if (read) out = static_cast<T*>(found);
    return read;
  }
};

// Checked references read and write as the pointers above; a reference whose target has been
// freed writes as null.
template <>
struct ValueCodec<Ref<GameObject>> {
  static constexpr FieldKind kind = FieldKind::Object;
  static Json ToJson(const Ref<GameObject>& r) { return ValueCodec<GameObject*>::ToJson(r.get()); }
  static Status FromJson(const Json& j, Ref<GameObject>& out, const ValueContext& ctx) {
    GameObject* o = out.get();
    Status read = ValueCodec<GameObject*>::FromJson(j, o, ctx);
    if (read) out = o;
    return read;
  }
};
template <typename T>
struct ValueCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr FieldKind kind = FieldKind::ComponentRef;
  static Json ToJson(const Ref<T>& r) { return ValueCodec<T*>::ToJson(r.get()); }
  static Status FromJson(const Json& j, Ref<T>& out, const ValueContext& ctx) {
    T* c = out.get();
    Status read = ValueCodec<T*>::FromJson(j, c, ctx);
    if (read) out = c;
    return read;
  }
};

template <typename E>
struct ValueCodec<std::vector<E>> {
  static constexpr FieldKind kind = FieldKind::Array;
  static Json ToJson(const std::vector<E>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(ValueCodec<E>::ToJson(e));
    return a;
  }
  static Status FromJson(const Json& j, std::vector<E>& out, const ValueContext& ctx) {
    if (!j.is_array()) return Status::Fail("expected an array");
    std::vector<E> result(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      Status read = ValueCodec<E>::FromJson(j[i], result[i], ctx);
      if (!read) return Status::Fail("element " + std::to_string(i) + ": " + read.error());
    }
    out = std::move(result);
    return {};
  }
};

template <typename R>
const std::shared_ptr<const RecordInfo>& RecordInfoOf();

template <typename R>
struct ValueCodec<R, std::enable_if_t<HasReflectRecord<R>::value>> {
  static constexpr FieldKind kind = FieldKind::Record;
  static Json ToJson(const R& r) {
    Json o = Json::object();
    for (const auto& f : RecordInfoOf<R>()->fields) o[f.name] = f.get(&r);
    return o;
  }
  static Status FromJson(const Json& j, R& out, const ValueContext& ctx) {
    if (!j.is_object()) return Status::Fail("expected an object");
    R result = out;
    const auto& info = *RecordInfoOf<R>();
    for (auto it = j.begin(); it != j.end(); ++it) {
      const FieldInfo* f = info.FindField(it.key());
      if (!f) return Status::Fail("unknown member '" + it.key() + "'");
      Status set = f->set(&result, it.value(), ctx);
      if (!set) return Status::Fail(it.key() + ": " + set.error());
    }
    out = std::move(result);
    return {};
  }
};

// --- describing fields ---
namespace detail {

template <typename V>
std::string ComponentTypeName();

// The target type of a pointer or a Ref; void for any other value.
template <typename V>
struct RefTarget {
  using type = void;
};
template <typename T>
struct RefTarget<T*> {
  using type = T;
};
template <typename T>
struct RefTarget<Ref<T>> {
  using type = T;
};

// A raw pointer to an object or a component (or an array of them): as a stored field it would
// dangle once its target is freed, so stored fields take a Ref instead.
template <typename V>
struct IsRawReference : std::false_type {};
template <typename T>
struct IsRawReference<T*>
    : std::bool_constant<std::is_same_v<std::remove_cv_t<T>, GameObject> || std::is_base_of_v<Component, T>> {};
template <typename E>
struct IsRawReference<std::vector<E>> : IsRawReference<E> {};

template <typename V>
void DescribeKind(FieldInfo& f) {
  f.kind = ValueCodec<V>::kind;
  using Target = typename RefTarget<V>::type;
  if constexpr (!std::is_void_v<Target> && !std::is_same_v<Target, GameObject>) f.refType = ComponentTypeName<Target>();
  if constexpr (ValueCodec<V>::kind == FieldKind::Array) {
    auto e = std::make_shared<FieldInfo>();
    using E = typename V::value_type;
    DescribeKind<E>(*e);
    e->get = [](const void* p) { return ValueCodec<E>::ToJson(*static_cast<const E*>(p)); };
    e->set = [](void* p, const Json& j, const ValueContext& ctx) { return ValueCodec<E>::FromJson(j, *static_cast<E*>(p), ctx); };
    f.element = e;
  }
  if constexpr (ValueCodec<V>::kind == FieldKind::Record) f.record = RecordInfoOf<V>();
}

}  // namespace detail

// Builds the field list of a type T (a component or a plain record); Self is the builder
// type handed back so that calls chain.
template <typename T, typename Self>
class FieldListBuilder {
 public:
  explicit FieldListBuilder(std::vector<FieldInfo>& fields) : fields_(&fields) {}

  // An authored (public) field: scene files and the console may set it.
  template <typename V>
  Self& Field(std::string name, V T::*member) {
    return AddMember(std::move(name), member, true);
  }
  // A run-time (private) field: the console reads and writes it, scene files may not.
  template <typename V>
  Self& Private(std::string name, V T::*member) {
    return AddMember(std::move(name), member, false);
  }
  // A value read and written through functions. Without a setter it is read-only.
  template <typename Getter, typename Setter>
  Self& Property(std::string name, Getter getter, Setter setter, bool authored = true) {
    using V = std::decay_t<std::invoke_result_t<Getter, const T&>>;
    FieldInfo f;
    f.name = std::move(name);
    f.authored = authored;
    detail::DescribeKind<V>(f);
    f.get = [getter](const void* p) { return ValueCodec<V>::ToJson(std::invoke(getter, *static_cast<const T*>(p))); };
    f.set = [getter, setter](void* p, const Json& j, const ValueContext& ctx) -> Status {
      V value = std::invoke(getter, *static_cast<const T*>(p));
      Status read = ValueCodec<V>::FromJson(j, value, ctx);
      if (read) std::invoke(setter, *static_cast<T*>(p), value);
      return read;
    };
    fields_->push_back(std::move(f));
    return self();
  }
  template <typename Getter>
  Self& ReadOnly(std::string name, Getter getter) {
    using V = std::decay_t<std::invoke_result_t<Getter, const T&>>;
    FieldInfo f;
    f.name = std::move(name);
    f.authored = false;
    f.readOnly = true;
    detail::DescribeKind<V>(f);
    f.get = [getter](const void* p) { return ValueCodec<V>::ToJson(std::invoke(getter, *static_cast<const T*>(p))); };
    f.set = [](void*, const Json&, const ValueContext&) { return Status::Fail("the value is read-only"); };
    fields_->push_back(std::move(f));
    return self();
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  template <typename V>
  Self& AddMember(std::string name, V T::*member, bool authored) {
    static_assert(!detail::IsRawReference<V>::value, "a field that refers to an object or a component is a Ref");
    FieldInfo f;
    f.name = std::move(name);
    f.authored = authored;
    detail::DescribeKind<V>(f);
    f.get = [member](const void* p) { return ValueCodec<V>::ToJson(static_cast<const T*>(p)->*member); };
    f.set = [member](void* p, const Json& j, const ValueContext& ctx) {
      return ValueCodec<V>::FromJson(j, static_cast<T*>(p)->*member, ctx);
    };
    fields_->push_back(std::move(f));
    return self();
  }

  std::vector<FieldInfo>* fields_;
};

template <typename R>
class RecordBuilder : public FieldListBuilder<R, RecordBuilder<R>> {
 public:
  explicit RecordBuilder(RecordInfo& info) : FieldListBuilder<R, RecordBuilder<R>>(info.fields) {}
};

// Adds class-wide values to a type (a component's statics, or a holder such as Time).
class StaticsBuilder {
 public:
  explicit StaticsBuilder(TypeInfo& info) : info_(&info) {}

  template <typename V>
  StaticsBuilder& Static(std::string name, V* variable, bool authored = true) {
    static_assert(!detail::IsRawReference<V>::value, "a value that refers to an object or a component is a Ref");
    FieldInfo f;
    f.name = std::move(name);
    f.authored = authored;
    detail::DescribeKind<V>(f);
    f.get = [variable](const void*) { return ValueCodec<V>::ToJson(*variable); };
    f.set = [variable](void*, const Json& j, const ValueContext& ctx) { return ValueCodec<V>::FromJson(j, *variable, ctx); };
    // A class-wide reference follows its object (set when it wakes, null once it is freed), so
    // it is not put back.
    if constexpr (std::is_void_v<typename detail::RefTarget<V>::type>)
      f.reset = [variable, initial = *variable] { *variable = initial; };
    info_->statics.push_back(std::move(f));
    return *this;
  }
  // A class-wide value whose setter checks it: a failure is the refusal. `putBack` false: a
  // handle on something that is not the game's state (a service's controls), which ResetStatics
  // leaves alone.
  template <typename V>
  StaticsBuilder& CheckedStaticProperty(std::string name, std::function<V()> getter, std::function<Status(V)> setter,
                                        bool putBack = true) {
    return AddProperty<V>(std::move(name), std::move(getter), std::move(setter), putBack);
  }
  // A class-wide value behind functions; without a setter it is read-only.
  template <typename V>
  StaticsBuilder& StaticProperty(std::string name, std::function<V()> getter, std::function<void(V)> setter) {
    std::function<Status(V)> check;
    if (setter)
      check = [setter = std::move(setter)](V value) {
        setter(value);
        return Status::Ok();
      };
    return AddProperty<V>(std::move(name), std::move(getter), std::move(check));
  }

 private:
  // `check` null: read-only. A reset goes back to the value read at registration; were the
  // setter to refuse it, there would be nothing better to go back to.
  template <typename V>
  StaticsBuilder& AddProperty(std::string name, std::function<V()> getter, std::function<Status(V)> check, bool putBack = true) {
    FieldInfo f;
    f.name = std::move(name);
    detail::DescribeKind<V>(f);
    f.get = [getter](const void*) { return ValueCodec<V>::ToJson(getter()); };
    f.set = [getter, check](void*, const Json& j, const ValueContext& ctx) -> Status {
      if (!check) return Status::Fail("the value is read-only");
      V value = getter();
      Status read = ValueCodec<V>::FromJson(j, value, ctx);
      return read ? check(value) : read;
    };
    if (check && putBack) f.reset = [check, initial = getter()] { (void)check(initial); };
    info_->statics.push_back(std::move(f));
    return *this;
  }

  TypeInfo* info_;
};

// Builds the registration of a component type T.
template <typename T>
class TypeBuilder : public FieldListBuilder<T, TypeBuilder<T>> {
 public:
  explicit TypeBuilder(TypeInfo& info) : FieldListBuilder<T, TypeBuilder<T>>(info.fields), info_(&info) {}

  TypeBuilder& Method(std::string name, void (T::*method)()) {
    info_->methods[std::move(name)] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
    return *this;
  }
  TypeBuilder& Method(std::string name, std::function<void(T&)> fn) {
    info_->methods[std::move(name)] = [fn = std::move(fn)](Component& c) { fn(static_cast<T&>(c)); };
    return *this;
  }
  // A method of one integer; the console calls it as `Method(3)`.
  TypeBuilder& Method(std::string name, void (T::*method)(int)) {
    info_->intMethods[std::move(name)] = [method](Component& c, int argument) { (static_cast<T&>(c).*method)(argument); };
    return *this;
  }
  // A class-wide value (a static of the class), read and written by the console.
  template <typename V>
  TypeBuilder& Static(std::string name, V* variable, bool authored = true);
  // A class-wide value behind functions (an atomic, say).
  template <typename V>
  TypeBuilder& StaticProperty(std::string name, std::function<V()> getter, std::function<void(V)> setter);

 private:
  TypeInfo* info_;
};

template <typename T>
template <typename V>
TypeBuilder<T>& TypeBuilder<T>::Static(std::string name, V* variable, bool authored) {
  StaticsBuilder(*info_).Static(std::move(name), variable, authored);
  return *this;
}

template <typename T>
template <typename V>
TypeBuilder<T>& TypeBuilder<T>::StaticProperty(std::string name, std::function<V()> getter, std::function<void(V)> setter) {
  StaticsBuilder(*info_).StaticProperty(std::move(name), std::move(getter), std::move(setter));
  return *this;
}

template <typename T, typename = void>
struct HasReflect : std::false_type {};
template <typename T>
struct HasReflect<T, std::void_t<decltype(T::Reflect(std::declval<TypeBuilder<T>&>()))>> : std::true_type {};

template <typename T, typename Base>
TypeInfo& TypeRegistry::Register(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  if (const TypeInfo* existing = Find(typeid(T))) return const_cast<TypeInfo&>(*existing);
  TypeInfo& info = Add(std::move(name), std::type_index(typeid(T)));
  if constexpr (!std::is_same_v<Base, Component> && !std::is_same_v<Base, T>) info.base = Find(typeid(Base));
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  info.cast = [](Component& c) -> void* { return static_cast<void*>(static_cast<T*>(&c)); };
  if constexpr (HasReflect<T>::value) {
    TypeBuilder<T> builder(info);
    T::Reflect(builder);
  }
  return info;
}

namespace detail {
template <typename V>
std::string ComponentTypeName() {
  const TypeInfo* t = TypeRegistry::Get().Find(typeid(V));
  return t ? t->name : std::string();
}
}  // namespace detail

template <typename R>
const std::shared_ptr<const RecordInfo>& RecordInfoOf() {
  static const std::shared_ptr<const RecordInfo> info = [] {
    auto r = std::make_shared<RecordInfo>();
    RecordBuilder<R> builder(*r);
    R::Reflect(builder);
    return std::shared_ptr<const RecordInfo>(r);
  }();
  return info;
}

}  // namespace engine
