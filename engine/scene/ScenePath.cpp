// ScenePath: the console's view of the loaded objects.
#include "engine/scene/ScenePath.h"

#include "engine/core/ObjectPath.h"

namespace engine {

GameObject* ScenePath::Find(std::string_view path) { return ObjectPath::Find(path, Reach::NotDestroyed); }

}  // namespace engine
