// UiEvent: running data listeners through the type registry, and code listeners.
#include "engine/ui/UiEvent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

namespace engine::ui {

// Fires a widget event: Invoke finds each data record's component by type name and calls its
// method through the registry, then runs the functions added from code.
void ListenerRecord::Reflect(RecordBuilder<ListenerRecord>& r) {
  r.Field("target", &ListenerRecord::target)
      .Field("component", &ListenerRecord::component)
      .Field("method", &ListenerRecord::method);
}

void UiEvent::AddListener(const Component& subscriber, std::function<void()> listener) {
  // The Ref is tested at each call, so the entry stays in the list after its component is gone and
  // merely does nothing.
  listeners_.push_back([alive = Ref<const Component>(&subscriber), listener = std::move(listener)] {
    if (alive) listener();
  });
}

void UiEvent::Invoke(const Component& owner, const char* eventName) const {
  // Both lists are copied because a listener may add or remove entries, which could invalidate a
  // running loop; an entry added now waits for the next Invoke.
  const std::vector<ListenerRecord> records = persistentListeners;
  const std::vector<std::function<void()>> calls = listeners_;
  for (size_t i = 0; i < records.size(); ++i) {
    const ListenerRecord& r = records[i];
    auto fail = [&](std::string_view why) {
      Log::Error("{}: {}.{}[{}]: {}; listener skipped", owner.gameObject().path(), owner.typeName(), eventName, i, why);
    };
    if (!r.target || r.target->isDestroyed()) {
      fail("the target object is missing");
      continue;
    }
    Component* c = r.target->GetComponentByTypeName(r.component);
    if (!c) {
      fail(fmt::format("'{}' has no {} component", r.target->path(),
                       r.component.empty() ? std::string_view("such") : std::string_view(r.component)));
      continue;
    }
    if (!CallMethod(*c, r.method)) fail(fmt::format("{} has no method '{}'", r.component, r.method));
  }
  // Empty functions are passed over, since calling an empty std::function throws.
  for (const auto& call : calls)
    if (call) call();
}

}  // namespace engine::ui
