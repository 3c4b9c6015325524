// Component and Behaviour: entry points' plumbing into the engine.
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Passes a component's requests to the running engine: sequences and delayed calls go to its
// scheduler, a changed enabled flag to its activation code. Starting work requires an engine,
// while stopping, cancelling and querying accept that there is none. The accessors here
// dereference the owning object unchecked, so the component must already be attached.
Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }

std::string_view Component::typeName() const { return typeInfo_ ? std::string_view(typeInfo_->name) : "Component"; }

void Component::ReportUnassigned(std::string_view field, std::string_view consequence) const {
  Log::Error("{} on '{}': {} is not assigned{}{}", typeName(), gameObject_ ? gameObject_->path() : "?", field,
             consequence.empty() ? "" : "; ", consequence);
}

bool Component::isActiveAndEnabled() const { return enabled() && gameObject_ && gameObject_->activeInHierarchy(); }

SequenceHandle Component::StartSequence(Sequence sequence) {
  // Only the object has to be active: a disabled Behaviour on an active object can still start a
  // sequence. A refusal returns a default handle.
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Warning("{}: a timed sequence cannot start while '{}' is inactive", typeName(), gameObject_ ? gameObject_->path() : "?");
    return {};
  }
  return Engine::Instance().scheduler().Start(*this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
  if (auto* e = Engine::TryInstance()) e->scheduler().Stop(handle);
}

void Component::StopAllSequences() {
  if (auto* e = Engine::TryInstance()) e->scheduler().StopAll(*this);
}

void Component::Invoke(std::string method, float seconds) {
  // Checking the name now reports a bad one at the call, not when the delay ends. An unregistered
  // class has no type info, so its calls all end here.
  if (!typeInfo_ || !typeInfo_->FindMethod(method)) {
    Log::Error("{}: Invoke of unknown method '{}' on '{}'", typeName(), method, gameObject_->path());
    return;
  }
  Engine::Instance().scheduler().Invoke(*this, std::move(method), seconds);
}

void Component::CancelInvoke(const std::string& method) {
  if (auto* e = Engine::TryInstance()) e->scheduler().CancelInvoke(*this, method);
}

bool Component::IsInvoking(const std::string& method) const {
  auto* e = Engine::TryInstance();
  return e && e->scheduler().IsInvoking(*this, method);
}

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  // Stored before the engine is told, because Engine::Enable reads enabled() and would skip
  // OnEnable if it still saw false.
  enabled_ = value;
  if (auto* e = Engine::TryInstance()) e->OnBehaviourEnabledChanged(*this, value);
}

}  // namespace engine
