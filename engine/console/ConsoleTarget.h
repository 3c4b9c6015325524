// ConsoleTarget: what a console TARGET names. "Type.field" is a class-wide value (the type's
// statics); "PATH:Type.field" is a field of the first component of that type on the object at
// PATH (ScenePath::Find rules); "PATH:GameObject.field" is the object's own name, tag or
// active flag. Every registered field is reachable, run-time ones included.
#pragma once

#include "engine/core/TypeRegistry.h"

#include <string>
#include <string_view>

namespace engine {

class ConsoleTarget {
 public:
  // What the text names; fails with the reason (unknown path, type or field) when it names
  // nothing.
  static Result<ConsoleTarget> Resolve(std::string_view text);
  // True when the text has the form of a class-wide target of a registered type.
  [[nodiscard]] static bool LooksStatic(std::string_view text);

  [[nodiscard]] Json Get() const;
  // Fails with what was expected.
  Status Set(const Json& value) const;
  const FieldInfo& field() const { return *field_; }
  const std::string& text() const { return text_; }
  GameObject* object() const { return object_; }

  // How console values find objects: ScenePath::Find.
  static const ValueContext& Context();

 private:
  std::string text_;
  const FieldInfo* field_ = nullptr;
  GameObject* object_ = nullptr;  // null for a class-wide value
  Component* component_ = nullptr;
  void* owner_ = nullptr;
};

}  // namespace engine
