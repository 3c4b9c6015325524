// GameObjectFields: built once with the registry's field builder.
#include "engine/scene/GameObjectFields.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {
namespace {

// Builds the list of GameObject's fields on first use and finds entries in it by name. The builder
// class only passes itself to its base as a template argument; All fills the list through it and
// Find scans that list. The list is static and const, so pointers from Find stay valid.
class ObjectFieldBuilder : public FieldListBuilder<GameObject, ObjectFieldBuilder> {
 public:
  using FieldListBuilder::FieldListBuilder;
};

}  // namespace

const std::vector<FieldInfo>& GameObjectFields::All() {
  static const std::vector<FieldInfo> fields = [] {
    std::vector<FieldInfo> f;
    ObjectFieldBuilder b(f);
    b.Field("name", &GameObject::name)
        .Field("tag", &GameObject::tag)
        .Property("activeSelf", &GameObject::activeSelf, &GameObject::SetActive)
        .ReadOnly("activeInHierarchy", &GameObject::activeInHierarchy)
        .ReadOnly("path", &GameObject::path);
    return f;
  }();
  return fields;
}

// The name must match exactly; an unknown one gives null.
const FieldInfo* GameObjectFields::Find(std::string_view field) {
  for (const auto& f : All())
    if (f.name == field) return &f;
  return nullptr;
}

}  // namespace engine
