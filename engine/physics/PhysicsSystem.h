// PhysicsSystem: the fixed physics step. Each step finds the overlapping collider pairs in which
// at least one is a trigger and reports OnTriggerEnter / OnTriggerStay / OnTriggerExit to the
// enabled behaviours of both objects.
#pragma once

#include "engine/core/System.h"
#include "engine/physics/Overlap.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Collider;
class GameObject;

class PhysicsSystem final : public System {
 public:
  // How a step finds the pairs whose bounds meet, before their shapes are tested.
  enum class BroadPhase {
    // The floor cut into strips across the longer side of the colliders' spread, each about as
    // wide as the colliders are, and a sweep along each strip; a collider that crosses many
    // strips is tested against every other. The cost grows with the colliders and their
    // contacts, not with the square of their number. Between sweeps, while only a few colliders
    // change (most volumes stand still), the unchanged ones keep their contacts of the last step
    // and the changed ones are looked up in the last sweep's strips.
    Strips,
    // Every pair is tested afresh each step: the plain reference the strips are checked against.
    AllPairs,
  };

  // One fixed step. Call order is deterministic: pairs are ordered by the order in which their
  // colliders were enabled (earlier first); all exits of the step come first, then for each
  // overlapping pair its enter (if new) and its stay. Within a pair the earlier collider's
  // object hears first; its behaviours are called in component order. A step asked for from
  // inside a trigger call is skipped (and logged): the calls of the step under way would be lost.
  void FixedStep(double dt) override;

  void Register(Collider& collider);
  // Drops the collider's contacts silently (no exit calls).
  void Unregister(Collider& collider);

  void SetBroadPhase(BroadPhase broadPhase) { broadPhase_ = broadPhase; }
  [[nodiscard]] BroadPhase broadPhase() const { return broadPhase_; }

  // Overlapping trigger pairs found by the last step whose colliders are still registered.
  [[nodiscard]] int contactCount() const;
  // The same pairs in call order, the earlier enabled collider first in each.
  [[nodiscard]] std::vector<std::pair<Collider*, Collider*>> Contacts() const;
  int64_t stepCount() const { return steps_; }

 private:
  // A registration: the collider and the serial it was enabled with (0 while the slot is free).
  // A collider's slot is freed when it leaves; entries and contacts naming an older serial are
  // stale, skipped at once and dropped at the next step.
  struct Slot {
    Collider* collider = nullptr;
    uint64_t serial = 0;
    bool quiet = false;  // a plain BoxCollider or SphereCollider: its own trigger calls do nothing
  };
  struct Entry {
    uint32_t slot;
    uint64_t serial;
  };
  struct Contact {
    uint64_t first, second;  // serials, first < second
    uint32_t slotA, slotB;
    Collider* a;
    Collider* b;
    bool operator<(const Contact& o) const { return first != o.first ? first < o.first : second < o.second; }
  };
  // A collider taking part in a step, with its shape and bounds of the step in shapes_/bounds_.
  struct Candidate {
    uint64_t serial;
    Collider* collider;
    const GameObject* object;
    uint32_t slot;
    bool isTrigger;
    bool bounded;  // finite bounds
  };
  // Where the step's bounded colliders lie on the floor (x, z), and their summed widths.
  struct Spread {
    float low[2];
    float high[2];
    double widths[2];
    size_t count;
  };
  // A collider's copy in one strip: what the sweep tests, at hand, in half a cache line.
  struct StripItem {
    float min, max;              // along the strip
    float acrossMin, acrossMax;  // across it
    float minY, maxY;
    uint32_t index;  // the candidate, with kTriggerBit set for a trigger
    int32_t firstStrip;
  };
  static constexpr uint32_t kTriggerBit = 0x80000000u;
  // What a slot's collider was as of the last step it took part in. One seen again at the next
  // step with the same serial, trigger flag and shape, bit for bit, is unchanged: its contacts with
  // the other unchanged ones are the last step's, kept without a test.
  struct Kept {
    WorldShape shape;  // only while shapeId is 0
    WorldBounds bounds;
    uint64_t serial = 0;
    int64_t step = -1;
    uint64_t shapeId = 0;  // Collider::lastShapeId of the shape
    bool isTrigger = false;
    bool bounded = false;  // finite bounds
  };
  // The strips of the last full sweep (stripStart_, stripItems_ and these), kept for the steps
  // after it: a collider that changed since is looked up in them instead of sweeping them all.
  struct StripIndex {
    bool valid = false;
    int along = 0, across = 2;
    float inverseWidth = 1.0f;
    int32_t lowest = 0;
    uint32_t mask = 0;
    float longest = 0.0f;          // the longest item along the strips
    std::vector<uint32_t> slotOf;  // by the sweep's candidate index (StripItem::index)
    std::vector<uint32_t> wideSlots;
  };
  enum class Event { Enter, Stay, Exit };

  [[nodiscard]] bool IsLive(uint32_t slot, uint64_t serial) const { return slots_[slot].serial == serial; }
  [[nodiscard]] bool IsLive(const Contact& c) const { return IsLive(c.slotA, c.first) && IsLive(c.slotB, c.second); }
  void DropStaleEntries();
  void GatherCandidates();
  void FindContacts(std::vector<Contact>& out);
  // pairs_ as contacts, in call order.
  void PairsToContacts(std::vector<Contact>& out);
  void FindPairsAllPairs();
  void FindPairsStrips();
  // The last step's contacts of the unchanged colliders, and the pairs of the changed ones found
  // through the strip index; false (nothing done) when the index is missing or too many
  // colliders moved off it, so that a full sweep costs less.
  bool FindContactsFromIndex(std::vector<Contact>& out);
  void TestPair(uint32_t i, uint32_t j);
  // Whether candidates i and j make a contact: one a trigger, of two objects, bounds and shapes meeting.
  [[nodiscard]] bool Touch(size_t i, size_t j) const;
  [[nodiscard]] bool ShapesMeet(size_t i, size_t j) const;
  void Dispatch(const Contact& c, Event e);
  // Brings the colliders of calls[k + ...] closer to the cache ahead of their calls.
  void Warm(const std::vector<Contact>& calls, size_t k) const;

  BroadPhase broadPhase_ = BroadPhase::Strips;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::unordered_map<const Collider*, uint32_t> slotOf_;
  std::vector<Entry> entries_;  // in enable order, stale ones among them until the next step
  size_t liveEntries_ = 0;
  uint64_t nextSerial_ = 1;
  std::vector<Contact> contacts_;  // sorted; the pairs overlapping as of the last step (stale ones included)
  int64_t steps_ = 0;
  bool stepping_ = false;

  // Scratch space kept between steps. The candidates are in enable order, so that a pair of
  // candidate indices (earlier, later) orders as its calls do.
  std::vector<Candidate> candidates_;
  std::vector<WorldShape> shapes_;
  std::vector<WorldBounds> bounds_;
  Spread spread_{};
  std::vector<int32_t> candidateOf_;  // by slot: the slot's candidate this step, or -1
  std::vector<uint64_t> near_;        // (earlier << 32) | later: pairs whose bounds meet
  std::vector<uint64_t> pairs_;       // the same, whose shapes touch too
  std::vector<uint32_t> pairStart_, pairLater_, fill_;
  std::vector<Contact> found_;
  std::vector<Contact> exits_;
  std::vector<char> isNew_;
  // The strips.
  std::vector<uint32_t> wide_;  // tested against every other: crossing too many strips, or unbounded
  std::vector<char> isWide_;
  std::vector<uint32_t> sortKeys_, sorted_, sortScratch_, sortCounts_;
  std::vector<StripItem> protoItems_;  // by candidate
  std::vector<int32_t> lastStrip_;     // by candidate
  std::vector<uint32_t> stripStart_;
  std::vector<StripItem> stripItems_;
  // What carries over between steps.
  std::vector<Kept> kept_;                  // by slot
  std::vector<char> indexed_;               // by slot: in the strip index, where it still is
  std::vector<const GameObject*> objects_;  // by candidate, packed for the sweep
  StripIndex index_;
  std::vector<char> changed_;        // by candidate: new to the step, or unlike its Kept
  std::vector<uint32_t> unindexed_;  // the candidates not in the index
  std::vector<Contact> newContacts_;
};

}  // namespace engine
