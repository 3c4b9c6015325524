// PhysicsSystem: the fixed physics step. Each step finds the overlapping collider pairs in which
// at least one is a trigger and reports OnTriggerEnter / OnTriggerStay / OnTriggerExit to the
// enabled behaviours of both objects.
#pragma once

#include "engine/core/System.h"
#include "engine/physics/Overlap.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Collider;

class PhysicsSystem final : public System {
 public:
  // One fixed step. Call order is deterministic: pairs are ordered by the order in which their
  // colliders were enabled (earlier first); all exits of the step come first, then for each
  // overlapping pair its enter (if new) and its stay. Within a pair the earlier collider's
  // object hears first; its behaviours are called in component order.
  void FixedStep(double dt) override;

  void Register(Collider& collider);
  // Drops the collider's contacts silently (no exit calls).
  void Unregister(Collider& collider);

  // Overlapping trigger pairs found by the last step.
  int contactCount() const { return static_cast<int>(contacts_.size()); }
  int64_t stepCount() const { return steps_; }

 private:
  struct Entry {
    Collider* collider;
    uint64_t serial;
  };
  struct Contact {
    uint64_t first, second;  // serials, first < second
    Collider* a;
    Collider* b;
    bool operator<(const Contact& o) const { return first != o.first ? first < o.first : second < o.second; }
  };
  enum class Event { Enter, Stay, Exit };

  [[nodiscard]] bool IsLive(uint64_t serial) const { return serialIndex_.count(serial) != 0; }
  void FindContacts(std::vector<Contact>& out);
  void Dispatch(const Contact& c, Event e);

  std::vector<Entry> entries_;  // in enable order
  std::unordered_map<const Collider*, uint64_t> serialOf_;
  std::unordered_map<uint64_t, const Collider*> serialIndex_;
  uint64_t nextSerial_ = 1;
  std::vector<Contact> contacts_;  // sorted; the pairs overlapping as of the last step
  int64_t steps_ = 0;

  // Scratch space kept between steps.
  struct Candidate {
    size_t entry;
    WorldShape shape;
    WorldBounds bounds;
  };
  std::vector<Candidate> candidates_;
  std::vector<size_t> sweep_;
  std::vector<Contact> found_;
  std::vector<Contact> exits_;
  std::vector<char> isNew_;
};

}  // namespace engine
