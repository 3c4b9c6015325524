// PhysicsSystem: broad phase (sweep along x), narrow phase (Overlap) and the trigger calls.
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

#include <algorithm>

namespace engine {

void PhysicsSystem::Register(Collider& collider) {
  if (serialOf_.count(&collider)) return;
  uint64_t serial = nextSerial_++;
  entries_.push_back({&collider, serial});
  serialOf_[&collider] = serial;
  serialIndex_[serial] = &collider;
}

void PhysicsSystem::Unregister(Collider& collider) {
  auto it = serialOf_.find(&collider);
  if (it == serialOf_.end()) return;
  uint64_t serial = it->second;
  serialOf_.erase(it);
  serialIndex_.erase(serial);
  std::erase_if(entries_, [&](const Entry& e) { return e.serial == serial; });
  std::erase_if(contacts_, [&](const Contact& c) { return c.first == serial || c.second == serial; });
}

void PhysicsSystem::FindContacts(std::vector<Contact>& out) {
  out.clear();
  candidates_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    Collider& c = *entries_[i].collider;
    // A collider whose object is being destroyed is already gone for the step.
    if (!c.isActiveAndEnabled() || c.gameObject().isDestroyed()) continue;
    Candidate cand{i, c.ComputeWorldShape(), {}};
    cand.bounds = Overlap::Bounds(cand.shape);
    candidates_.push_back(cand);
  }
  sweep_.resize(candidates_.size());
  for (size_t i = 0; i < sweep_.size(); ++i) sweep_[i] = i;
  std::sort(sweep_.begin(), sweep_.end(), [&](size_t l, size_t r) {
    float a = candidates_[l].bounds.min.x, b = candidates_[r].bounds.min.x;
    return a != b ? a < b : l < r;
  });
  for (size_t i = 0; i < sweep_.size(); ++i) {
    const Candidate& ci = candidates_[sweep_[i]];
    const Entry& ei = entries_[ci.entry];
    for (size_t j = i + 1; j < sweep_.size(); ++j) {
      const Candidate& cj = candidates_[sweep_[j]];
      if (cj.bounds.min.x > ci.bounds.max.x) break;
      const Entry& ej = entries_[cj.entry];
      if (!ei.collider->isTrigger && !ej.collider->isTrigger) continue;
      // Shapes of one object do not touch each other.
      if (&ei.collider->gameObject() == &ej.collider->gameObject()) continue;
      if (!ci.bounds.Intersects(cj.bounds)) continue;
      if (!Overlap::Shapes(ci.shape, cj.shape)) continue;
      if (ei.serial < ej.serial)
        out.push_back({ei.serial, ej.serial, ei.collider, ej.collider});
      else
        out.push_back({ej.serial, ei.serial, ej.collider, ei.collider});
    }
  }
  std::sort(out.begin(), out.end());
}

void PhysicsSystem::FixedStep(double) {
  ++steps_;
  // Contacts of colliders that left since the last step (destroyed objects included) vanish
  // quietly; only pairs whose colliders both remain can exit.
  std::erase_if(contacts_, [&](const Contact& c) {
    return !IsLive(c.first) || !IsLive(c.second) || c.a->gameObject().isDestroyed() || c.b->gameObject().isDestroyed() ||
           !c.a->isActiveAndEnabled() || !c.b->isActiveAndEnabled();
  });
  FindContacts(found_);

  exits_.clear();
  isNew_.assign(found_.size(), 1);
  {
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < found_.size()) {
      if (j == found_.size() || (i < contacts_.size() && contacts_[i] < found_[j])) {
        exits_.push_back(contacts_[i++]);
      } else if (i == contacts_.size() || found_[j] < contacts_[i]) {
        ++j;
      } else {
        isNew_[j] = 0;
        ++i;
        ++j;
      }
    }
  }
  // The new contact set is in place before any call, so that colliders leaving during the
  // calls take their contacts with them.
  contacts_ = found_;
  for (const Contact& c : exits_) Dispatch(c, Event::Exit);
  for (size_t k = 0; k < found_.size(); ++k) {
    if (isNew_[k]) Dispatch(found_[k], Event::Enter);
    Dispatch(found_[k], Event::Stay);
  }
}

void PhysicsSystem::Dispatch(const Contact& c, Event e) {
  // Each side's behaviours hear of the other collider; a call that disables, deactivates or
  // destroys either collider ends the pair's remaining calls.
  auto pairLive = [&] {
    return IsLive(c.first) && IsLive(c.second) && !c.a->gameObject().isDestroyed() && !c.b->gameObject().isDestroyed();
  };
  for (int side = 0; side < 2; ++side) {
    Collider& self = side == 0 ? *c.a : *c.b;
    Collider& other = side == 0 ? *c.b : *c.a;
    // Indexing: a call may add components to the object.
    const auto& components = self.gameObject().components();
    for (size_t i = 0; i < components.size(); ++i) {
      if (!pairLive()) return;
      Component* comp = components[i].get();
      if (!comp->IsBehaviour() || !comp->isActiveAndEnabled()) continue;
      switch (e) {
        case Event::Enter: comp->OnTriggerEnter(other); break;
        case Event::Stay: comp->OnTriggerStay(other); break;
        case Event::Exit: comp->OnTriggerExit(other); break;
      }
    }
  }
}

}  // namespace engine
