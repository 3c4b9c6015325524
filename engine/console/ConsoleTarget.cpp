// ConsoleTarget: splitting "PATH:Type.field" and finding the field.
#include "engine/console/ConsoleTarget.h"

#include "engine/scene/GameObjectFields.h"
#include "engine/scene/ScenePath.h"
#include "engine/scene/TypeBuilder.h"

#include <fmt/format.h>

namespace engine {

// Turns a target's text into a pointer to its field description plus the address that description
// reads and writes through, so that Get and Set work the same for a class-wide value, a GameObject
// value and a component field. Resolve does the lookups once and keeps raw pointers to the object
// and component, so a resolved target is good only while those exist. LooksStatic is a lighter
// test that looks up the type but not the field.
const ValueContext& ConsoleTarget::Context() {
  static const ValueContext ctx{[](std::string_view path) { return ScenePath::Find(path); }};
  return ctx;
}

bool ConsoleTarget::LooksStatic(std::string_view text) {
  if (text.find(':') != std::string_view::npos) return false;
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) return false;
  return TypeRegistry::Get().Find(text.substr(0, dot)) != nullptr;
}

Result<ConsoleTarget> ConsoleTarget::Resolve(std::string_view text) {
  ConsoleTarget out;
  out.text_ = std::string(text);
  // Paths may hold dots and colons never appear in Type.field, so split at the last colon.
  size_t colon = text.rfind(':');
  std::string_view path = colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
  // "A.B:Light.range" gives path "A.B" and member "Light.range"; the dot is searched for after the
  // colon, so dots in the path do not matter.
  std::string_view member = colon == std::string_view::npos ? text : text.substr(colon + 1);
  size_t dot = member.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == member.size())
    return Status::Fail("expected Type.field or PATH:Type.field, not '" + std::string(text) + "'");
  std::string_view typeName = member.substr(0, dot);
  std::string_view fieldName = member.substr(dot + 1);

  if (colon == std::string_view::npos) {
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) return Status::Fail("unknown type '" + std::string(typeName) + "'");
    out.field_ = type->FindStatic(fieldName);
    if (!out.field_) return Status::Fail("no class-wide value '" + std::string(fieldName) + "' on " + std::string(typeName));
    // owner_ stays null, since a class-wide value belongs to no instance.
    return out;
  }

  GameObject* o = ScenePath::Find(path);
  if (!o) return Status::Fail("no object '" + std::string(path) + "'");
  out.object_ = o;
  // Tested before the registry and component lookups, because these values sit on the object
  // itself and the owner is the GameObject.
  if (typeName == GameObjectFields::typeName) {
    out.field_ = GameObjectFields::Find(fieldName);
    if (!out.field_)
      return Status::Fail("no value '" + std::string(fieldName) +
                          "' on GameObject (name, tag, activeSelf, activeInHierarchy, path)");
    out.owner_ = o;
    return out;
  }
  if (!TypeRegistry::Get().Find(typeName)) return Status::Fail("unknown type '" + std::string(typeName) + "'");
  Component* c = o->GetComponentByTypeName(typeName);
  if (!c) return Status::Fail(fmt::format("'{}' has no {} component", o->path(), typeName));
  const TypeInfo* declaring = nullptr;
  out.field_ = c->typeInfo()->FindField(fieldName, &declaring);
  if (!out.field_) return Status::Fail("no field '" + std::string(fieldName) + "' on " + std::string(typeName));
  out.component_ = c;
  // The field may be declared by a base of the component's type, so the untyped owner must be the
  // pointer cast to that declaring type.
  out.owner_ = declaring->cast(*c);
  return out;
}

Json ConsoleTarget::Get() const { return field_ ? field_->get(owner_) : Json(); }

Status ConsoleTarget::Set(const Json& value) const {
  if (!field_) return Status::Fail("nothing to set");
  if (field_->readOnly) return Status::Fail("the value is read-only");
  return field_->set(owner_, value, Context());
}

}  // namespace engine
