// ConsoleTarget: splitting "PATH:Type.field" and finding the field.
#include "engine/console/ConsoleTarget.h"

#include "engine/scene/GameObjectFields.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/scene/ScenePath.h"

#include <fmt/format.h>

namespace engine {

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

bool ConsoleTarget::Resolve(std::string_view text, ConsoleTarget& out, std::string& error) {
  out = ConsoleTarget();
  out.text_ = std::string(text);
  // Paths may hold dots and colons never appear in Type.field, so split at the last colon.
  size_t colon = text.rfind(':');
  std::string_view path = colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
  std::string_view member = colon == std::string_view::npos ? text : text.substr(colon + 1);
  size_t dot = member.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == member.size()) {
    error = "expected Type.field or PATH:Type.field, not '" + std::string(text) + "'";
    return false;
  }
  std::string_view typeName = member.substr(0, dot);
  std::string_view fieldName = member.substr(dot + 1);

  if (colon == std::string_view::npos) {
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
      error = "unknown type '" + std::string(typeName) + "'";
      return false;
    }
    out.field_ = type->FindStatic(fieldName);
    if (!out.field_) {
      error = "no class-wide value '" + std::string(fieldName) + "' on " + std::string(typeName);
      return false;
    }
    return true;
  }

  GameObject* o = ScenePath::Find(path);
  if (!o) {
    error = "no object '" + std::string(path) + "'";
    return false;
  }
  out.object_ = o;
  if (typeName == GameObjectFields::typeName) {
    out.field_ = GameObjectFields::Find(fieldName);
    if (!out.field_) {
      error = "no value '" + std::string(fieldName) + "' on GameObject (name, tag, activeSelf, activeInHierarchy, path)";
      return false;
    }
    out.owner_ = o;
    return true;
  }
  if (!TypeRegistry::Get().Find(typeName)) {
    error = "unknown type '" + std::string(typeName) + "'";
    return false;
  }
  Component* c = o->GetComponentByTypeName(typeName);
  if (!c) {
    error = fmt::format("'{}' has no {} component", o->path(), typeName);
    return false;
  }
  const TypeInfo* declaring = nullptr;
  out.field_ = c->typeInfo()->FindField(fieldName, &declaring);
  if (!out.field_) {
    error = "no field '" + std::string(fieldName) + "' on " + std::string(typeName);
    return false;
  }
  out.component_ = c;
  out.owner_ = declaring->cast(*c);
  return true;
}

Json ConsoleTarget::Get() const { return field_ ? field_->get(owner_) : Json(); }

std::string ConsoleTarget::Set(const Json& value) const {
  if (!field_) return "nothing to set";
  if (field_->readOnly) return "the value is read-only";
  return field_->set(owner_, value, Context());
}

}  // namespace engine
