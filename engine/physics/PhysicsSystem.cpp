// PhysicsSystem: the registrations, the broad phase (strips swept along the floor, or all
// pairs), the narrow phase (Overlap) and the trigger calls.
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace engine {
namespace {

// The same shape, bit for bit: values equal in other bits (-0 and +0) merely count as a change.
bool SameBits(const WorldShape& a, const WorldShape& b) {
  return std::memcmp(&a, &b, sizeof(WorldShape)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

// Strip numbers are kept well inside int32, so that spans cannot overflow.
constexpr float kStripLimit = 1073741824.0f;  // 2^30
// No collider's width counts for more than this when the strip width is chosen, so that one huge
// volume does not make every strip huge.
constexpr float kWidestForStripWidth = 10000.0f;
// A collider crossing more strips than this is tested against every other instead.
constexpr int32_t kMostStrips = 32;
// Below this many colliders a comparison sort beats the radix sort's fixed cost.
constexpr size_t kRadixSortFrom = 256;

bool IsFinite(const WorldBounds& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
         std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

// The strip of a coordinate; monotonic, so that bounds that meet have strip ranges that meet.
int32_t StripOf(float v, float inverseWidth) {
  const float s = std::floor(v * inverseWidth);
  return static_cast<int32_t>(std::clamp(s, -kStripLimit, kStripLimit));
}

// A finite float's bits as an unsigned key of the same order.
uint32_t SortKey(float v) {
  const auto bits = std::bit_cast<uint32_t>(v);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Sorts `items` by keys[item], keeping the order of equal keys: a radix sort of three passes.
void RadixSort(std::vector<uint32_t>& items, const std::vector<uint32_t>& keys, std::vector<uint32_t>& scratch,
               std::vector<uint32_t>& counts) {
  constexpr int kPasses = 3;
  constexpr size_t kDigits = 2048;
  constexpr int kShift[kPasses] = {0, 11, 22};
  counts.assign(kPasses * kDigits, 0);
  for (uint32_t item : items)
    for (int p = 0; p < kPasses; ++p) ++counts[p * kDigits + ((keys[item] >> kShift[p]) & (kDigits - 1))];
  scratch.resize(items.size());
  for (int p = 0; p < kPasses; ++p) {
    uint32_t* c = &counts[p * kDigits];
    uint32_t sum = 0;
    for (size_t d = 0; d < kDigits; ++d) {
      const uint32_t here = c[d];
      c[d] = sum;
      sum += here;
    }
    for (uint32_t item : items) scratch[c[(keys[item] >> kShift[p]) & (kDigits - 1)]++] = item;
    items.swap(scratch);
  }
}

// A hint that the bytes at p will be read soon.
void Prefetch(const void* p, size_t bytes) {
  const char* at = static_cast<const char*>(p);
  for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(at + offset);
  __builtin_prefetch(at + bytes - 1);
}

// The steps of a collider's chain of objects, fetched some iterations apart so that each reads
// what the one before brought in: the collider, then its object, then the object's transform
// and components.
void WarmCollider(const Collider* c) { Prefetch(c, sizeof(Collider)); }
void WarmObject(const Collider& c) { Prefetch(&c.gameObject(), sizeof(GameObject)); }
void WarmComponents(const Collider& c) {
  const GameObject& o = c.gameObject();
  Prefetch(&o.transform(), sizeof(Transform));
  for (const auto& component : o.components()) Prefetch(component.get(), sizeof(Component));
}
constexpr size_t kWarmCollider = 12, kWarmObject = 6, kWarmComponents = 3;
// Below this many colliders (or calls) all of them stay in the caches anyway.
constexpr size_t kWarmFrom = 512;
// How many colliders may be off the strip index (changed since its sweep) before the next step
// sweeps afresh: a thirty-second of them, within these bounds.
constexpr size_t kLeastOffIndex = 16, kMostOffIndex = 128;

// Shapes are compared bit for bit, which needs them free of padding.
static_assert(sizeof(WorldShape) == sizeof(WorldShape::Kind) + 19 * sizeof(float));

}  // namespace

// --- registrations ---

void PhysicsSystem::Register(Collider& collider) {
  if (slotOf_.count(&collider)) return;
  uint32_t slot = 0;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  const uint64_t serial = nextSerial_++;
  // The engine's own shapes leave the trigger calls as Component has them, doing nothing.
  const bool quiet = typeid(collider) == typeid(BoxCollider) || typeid(collider) == typeid(SphereCollider);
  slots_[slot] = {&collider, serial, quiet};
  slotOf_.emplace(&collider, slot);
  entries_.push_back({slot, serial});
  ++liveEntries_;
}

void PhysicsSystem::Unregister(Collider& collider) {
  auto it = slotOf_.find(&collider);
  if (it == slotOf_.end()) return;
  const uint32_t slot = it->second;
  slotOf_.erase(it);
  // Its entry and contacts now name a serial no slot holds, so that a scene of many colliders
  // leaves in time linear in them.
  slots_[slot] = {};
  freeSlots_.push_back(slot);
  --liveEntries_;
  if (entries_.size() > 2 * liveEntries_ + 64) DropStaleEntries();
}

void PhysicsSystem::DropStaleEntries() {
  std::erase_if(entries_, [&](const Entry& e) { return !IsLive(e.slot, e.serial); });
}

int PhysicsSystem::contactCount() const {
  return static_cast<int>(std::count_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return IsLive(c); }));
}

std::vector<std::pair<Collider*, Collider*>> PhysicsSystem::Contacts() const {
  std::vector<std::pair<Collider*, Collider*>> out;
  for (const Contact& c : contacts_)
    if (IsLive(c)) out.emplace_back(c.a, c.b);
  return out;
}

// --- the step ---

void PhysicsSystem::GatherCandidates() {
  DropStaleEntries();
  candidateOf_.assign(slots_.size(), -1);
  if (kept_.size() < slots_.size()) {
    kept_.resize(slots_.size());
    indexed_.resize(slots_.size(), 0);
  }
  objects_.clear();
  candidates_.clear();
  changed_.clear();
  shapes_.clear();
  bounds_.clear();
  spread_ = {{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
             {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()},
             {0.0, 0.0},
             0};
  const size_t count = entries_.size();
  const bool warm = count >= kWarmFrom;
  for (size_t e = 0; e < count; ++e) {
    // Every entry is live here (no calls run during the gathering), so its chain can be read ahead.
    if (warm) {
      if (e + kWarmCollider < count) WarmCollider(slots_[entries_[e + kWarmCollider].slot].collider);
      if (e + kWarmObject < count) WarmObject(*slots_[entries_[e + kWarmObject].slot].collider);
      if (e + kWarmComponents < count) WarmComponents(*slots_[entries_[e + kWarmComponents].slot].collider);
    }
    const Entry& entry = entries_[e];
    Collider& c = *slots_[entry.slot].collider;
    // A collider whose object is being destroyed is already gone for the step.
    if (!c.isActiveAndEnabled() || c.gameObject().isDestroyed()) continue;
    candidateOf_[entry.slot] = static_cast<int32_t>(candidates_.size());
    const WorldShape& shape = shapes_.emplace_back(c.ComputeWorldShape());
    const uint64_t shapeId = c.lastShapeId();
    Kept& kept = kept_[entry.slot];
    // A new id is a shape made afresh from other inputs: taken as changed, unlooked at. A
    // shape without one is compared with the kept one, if that was kept whole.
    const bool same = kept.serial == entry.serial && kept.step == steps_ - 1 && kept.isTrigger == c.isTrigger &&
                      (shapeId != 0 ? shapeId == kept.shapeId : kept.shapeId == 0 && SameBits(kept.shape, shape));
    if (!same) {
      // A remembered shape is known by its id; only one made afresh each time is kept whole.
      if (shapeId == 0) kept.shape = shape;
      kept.bounds = Overlap::Bounds(shape);
      kept.serial = entry.serial;
      kept.isTrigger = c.isTrigger;
      kept.bounded = IsFinite(kept.bounds);
      indexed_[entry.slot] = 0;
    }
    kept.step = steps_;
    kept.shapeId = shapeId;
    changed_.push_back(same ? 0 : 1);
    const WorldBounds& b = bounds_.emplace_back(kept.bounds);
    const bool bounded = kept.bounded;
    candidates_.push_back({entry.serial, &c, &c.gameObject(), entry.slot, c.isTrigger, bounded});
    objects_.push_back(&c.gameObject());
    if (!bounded) continue;
    spread_.low[0] = std::min(spread_.low[0], b.min.x);
    spread_.low[1] = std::min(spread_.low[1], b.min.z);
    spread_.high[0] = std::max(spread_.high[0], b.max.x);
    spread_.high[1] = std::max(spread_.high[1], b.max.z);
    spread_.widths[0] += std::min(b.max.x - b.min.x, kWidestForStripWidth);
    spread_.widths[1] += std::min(b.max.z - b.min.z, kWidestForStripWidth);
    ++spread_.count;
  }
}

bool PhysicsSystem::Touch(size_t i, size_t j) const {
  const Candidate& a = candidates_[i];
  const Candidate& b = candidates_[j];
  if (!a.isTrigger && !b.isTrigger) return false;
  // Shapes of one object do not touch each other.
  if (a.object == b.object) return false;
  return bounds_[i].Intersects(bounds_[j]) && ShapesMeet(i, j);
}

bool PhysicsSystem::ShapesMeet(size_t i, size_t j) const {
  // The box test is not quite symmetric in floating point, so a pair is always tested the same
  // way round, whatever found it: the shape whose bounds begin lower along x first (then the
  // earlier enabled one).
  const float xi = bounds_[i].min.x, xj = bounds_[j].min.x;
  const bool iFirst = xi < xj || (xi == xj && i < j);
  return iFirst ? Overlap::Shapes(shapes_[i], shapes_[j]) : Overlap::Shapes(shapes_[j], shapes_[i]);
}

void PhysicsSystem::FindContacts(std::vector<Contact>& out) {
  out.clear();
  pairs_.clear();
  if (broadPhase_ == BroadPhase::AllPairs) {
    // The reference finds every pair afresh each step.
    FindPairsAllPairs();
    PairsToContacts(out);
    return;
  }
  if (FindContactsFromIndex(out)) return;
  FindPairsStrips();
  PairsToContacts(out);
}

void PhysicsSystem::PairsToContacts(std::vector<Contact>& out) {
  // In call order: by the earlier candidate (counted out), then by the later one.
  const size_t n = candidates_.size();
  pairStart_.assign(n + 1, 0);
  for (uint64_t p : pairs_) ++pairStart_[(p >> 32) + 1];
  for (size_t k = 0; k < n; ++k) pairStart_[k + 1] += pairStart_[k];
  pairLater_.resize(pairs_.size());
  fill_.assign(pairStart_.begin(), pairStart_.end() - 1);
  for (uint64_t p : pairs_) pairLater_[fill_[p >> 32]++] = static_cast<uint32_t>(p);
  out.reserve(pairs_.size());
  for (size_t k = 0; k < n; ++k) {
    const auto first = pairLater_.begin() + pairStart_[k], last = pairLater_.begin() + pairStart_[k + 1];
    if (last - first > 1) std::sort(first, last);
    const Candidate& a = candidates_[k];
    for (auto it = first; it != last; ++it) {
      if (it + 8 < pairLater_.end()) Prefetch(&candidates_[*(it + 8)], sizeof(Candidate));
      const Candidate& b = candidates_[*it];
      out.push_back({a.serial, b.serial, a.slot, b.slot, a.collider, b.collider});
    }
  }
}

void PhysicsSystem::TestPair(uint32_t i, uint32_t j) {
  const uint32_t first = std::min(i, j), second = std::max(i, j);
  if (Touch(first, second)) pairs_.push_back(uint64_t{first} << 32 | second);
}

bool PhysicsSystem::FindContactsFromIndex(std::vector<Contact>& out) {
  if (!index_.valid) return false;
  const size_t n = candidates_.size();
  // The colliders off the index are tested against each other one by one: past a few, sweeping
  // everything again costs less.
  const size_t most = std::clamp<size_t>(n / 32, kLeastOffIndex, kMostOffIndex);
  unindexed_.clear();
  for (uint32_t k = 0; k < n; ++k)
    if (!indexed_[candidates_[k].slot]) {
      if (unindexed_.size() == most) return false;
      unindexed_.push_back(k);
    }

  const StripIndex& index = index_;
  auto bucketOf = [&](int32_t s) { return static_cast<uint32_t>(int64_t{s} - index.lowest) & index.mask; };
  // A candidate on the index, by the slot its item names; -1 for one that left or changed.
  auto indexed = [&](uint32_t slot) -> int32_t {
    const int32_t k = candidateOf_[slot];
    return k >= 0 && indexed_[slot] ? k : -1;
  };
  for (size_t x = 0; x < unindexed_.size(); ++x) {
    const uint32_t a = unindexed_[x];
    if (!changed_[a]) continue;
    // Against the others off the index: every unchanged one, and each changed one once.
    for (size_t y = 0; y < unindexed_.size(); ++y)
      if (y != x && (!changed_[unindexed_[y]] || y > x)) TestPair(a, unindexed_[y]);
    // Against the ones on it, all unchanged: through the strips a's bounds cross, as the sweep
    // would have met them, or every one when a crosses too many.
    const Candidate& ca = candidates_[a];
    const WorldBounds& b = bounds_[a];
    const int32_t s0 = ca.bounded ? StripOf(b.min[index.across], index.inverseWidth) : 0;
    const int32_t s1 = ca.bounded ? StripOf(b.max[index.across], index.inverseWidth) : 0;
    if (!ca.bounded || s1 - s0 >= kMostStrips) {
      for (uint32_t j = 0; j < n; ++j)
        if (indexed_[candidates_[j].slot]) TestPair(a, j);
      continue;
    }
    for (uint32_t w : index.wideSlots)
      if (const int32_t j = indexed(w); j >= 0) TestPair(a, static_cast<uint32_t>(j));
    const float aMin = b.min[index.along], aMax = b.max[index.along];
    // Items begin in order along a strip and none is longer than `longest`: the first that can
    // reach a begins no lower than this (with room for rounding).
    const float from = aMin - (2.0f * index.longest + std::fabs(aMin) * 1.0e-5f);
    for (int32_t s = s0; s <= s1; ++s) {
      const uint32_t bucket = bucketOf(s);
      const auto begin = stripItems_.begin() + stripStart_[bucket], end = stripItems_.begin() + stripStart_[bucket + 1];
      for (auto it = std::partition_point(begin, end, [&](const StripItem& item) { return item.min < from; });
           it != end && it->min <= aMax; ++it) {
        const StripItem& item = *it;
        if (item.max < aMin || item.acrossMax < b.min[index.across] || b.max[index.across] < item.acrossMin ||
            bucketOf(std::max(s0, item.firstStrip)) != bucket)
          continue;
        if (const int32_t j = indexed(index.slotOf[item.index & ~kTriggerBit]); j >= 0) TestPair(a, static_cast<uint32_t>(j));
      }
    }
  }
  std::sort(pairs_.begin(), pairs_.end());

  // The kept contacts (contacts_ holds only pairs of this step's candidates by now) merged with
  // the pairs found, both in call order.
  newContacts_.clear();
  for (uint64_t p : pairs_) {
    const Candidate& a = candidates_[p >> 32];
    const Candidate& c = candidates_[p & 0xFFFFFFFFu];
    newContacts_.push_back({a.serial, c.serial, a.slot, c.slot, a.collider, c.collider});
  }
  out.reserve(contacts_.size() + newContacts_.size());
  auto kept = [&](const Contact& c) { return !changed_[candidateOf_[c.slotA]] && !changed_[candidateOf_[c.slotB]]; };
  size_t j = 0;
  for (const Contact& c : contacts_) {
    if (!kept(c)) continue;
    while (j < newContacts_.size() && newContacts_[j] < c) out.push_back(newContacts_[j++]);
    out.push_back(c);
  }
  out.insert(out.end(), newContacts_.begin() + static_cast<std::ptrdiff_t>(j), newContacts_.end());
  return true;
}

void PhysicsSystem::FindPairsAllPairs() {
  const size_t n = candidates_.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (Touch(i, j)) pairs_.push_back(uint64_t{i} << 32 | j);
}

void PhysicsSystem::FindPairsStrips() {
  const size_t n = candidates_.size();
  if (n < 2) return;

  // The sweep runs along the longer side of the colliders' spread, the strips across it, each
  // about as wide as the colliders are across.
  const bool alongX = spread_.count == 0 || spread_.high[0] - spread_.low[0] >= spread_.high[1] - spread_.low[1];
  const int along = alongX ? 0 : 2, across = alongX ? 2 : 0;
  const double widths = spread_.widths[alongX ? 1 : 0];
  const float width = widths > 0.0 ? static_cast<float>(widths / static_cast<double>(spread_.count)) : 1.0f;
  const float inverseWidth = 1.0f / width;

  // Each collider's strips; one that would cross too many (or is unbounded) is tested against all.
  wide_.clear();
  isWide_.assign(n, 0);
  sorted_.clear();
  sortKeys_.resize(n);
  protoItems_.resize(n);
  lastStrip_.resize(n);
  int32_t lowest = std::numeric_limits<int32_t>::max(), highest = std::numeric_limits<int32_t>::min();
  for (size_t k = 0; k < n; ++k) {
    const Candidate& c = candidates_[k];
    const WorldBounds& b = bounds_[k];
    const int32_t s0 = c.bounded ? StripOf(b.min[across], inverseWidth) : 0;
    const int32_t s1 = c.bounded ? StripOf(b.max[across], inverseWidth) : 0;
    if (!c.bounded || s1 - s0 >= kMostStrips) {
      isWide_[k] = 1;
      wide_.push_back(static_cast<uint32_t>(k));
      continue;
    }
    protoItems_[k] = {b.min[along],
                      b.max[along],
                      b.min[across],
                      b.max[across],
                      b.min.y,
                      b.max.y,
                      static_cast<uint32_t>(k) | (c.isTrigger ? kTriggerBit : 0u),
                      s0};
    lastStrip_[k] = s1;
    lowest = std::min(lowest, s0);
    highest = std::max(highest, s1);
    sortKeys_[k] = SortKey(b.min[along]);
    sorted_.push_back(static_cast<uint32_t>(k));
  }

  near_.clear();
  index_.valid = false;
  if (!sorted_.empty()) {
    if (sorted_.size() < kRadixSortFrom)
      std::sort(sorted_.begin(), sorted_.end(),
                [&](uint32_t l, uint32_t r) { return sortKeys_[l] != sortKeys_[r] ? sortKeys_[l] < sortKeys_[r] : l < r; });
    else
      RadixSort(sorted_, sortKeys_, sortScratch_, sortCounts_);

    // Strips to buckets: one each while there are no more than twice as many strips as
    // colliders, otherwise folded onto each other (a bucket then holds several strips, which
    // costs tests but changes no answer). A collider crosses fewer strips than there are
    // buckets, so it is in each of its buckets once.
    const int64_t range = int64_t{highest} - lowest + 1;
    const auto bucketCount =
        std::bit_ceil(static_cast<size_t>(std::max<int64_t>(2 * kMostStrips, std::min(range, static_cast<int64_t>(2 * n)))));
    const auto mask = static_cast<uint32_t>(bucketCount - 1);
    auto bucketOf = [&](int32_t s) { return static_cast<uint32_t>(int64_t{s} - lowest) & mask; };
    stripStart_.assign(bucketCount + 1, 0);
    for (uint32_t k : sorted_)
      for (int32_t s = protoItems_[k].firstStrip; s <= lastStrip_[k]; ++s) ++stripStart_[bucketOf(s) + 1];
    for (size_t b = 0; b < bucketCount; ++b) stripStart_[b + 1] += stripStart_[b];
    // Each strip's items in order along it.
    stripItems_.resize(stripStart_[bucketCount]);
    fill_.assign(stripStart_.begin(), stripStart_.end() - 1);
    for (size_t i = 0; i < sorted_.size(); ++i) {
      if (i + 8 < sorted_.size()) Prefetch(&protoItems_[sorted_[i + 8]], sizeof(StripItem));
      const StripItem& item = protoItems_[sorted_[i]];
      for (int32_t s = item.firstStrip, last = lastStrip_[sorted_[i]]; s <= last; ++s) stripItems_[fill_[bucketOf(s)]++] = item;
    }
    // Kept for the steps after this one, with every candidate on it as it stands now.
    index_.valid = true;
    index_.along = along;
    index_.across = across;
    index_.inverseWidth = inverseWidth;
    index_.lowest = lowest;
    index_.mask = mask;
    index_.longest = 0.0f;
    for (uint32_t k : sorted_) index_.longest = std::max(index_.longest, protoItems_[k].max - protoItems_[k].min);
    index_.slotOf.resize(n);
    index_.wideSlots.clear();
    for (size_t k = 0; k < n; ++k) {
      index_.slotOf[k] = candidates_[k].slot;
      indexed_[candidates_[k].slot] = true;
    }
    for (uint32_t w : wide_) index_.wideSlots.push_back(candidates_[w].slot);
    // The sweep: each item against the ones after it in its strip that begin before it ends.
    // A pair that shares several strips is taken in the first of them, once.
    for (size_t bucket = 0; bucket < bucketCount; ++bucket) {
      const uint32_t end = stripStart_[bucket + 1];
      for (uint32_t i = stripStart_[bucket]; i < end; ++i) {
        const StripItem& a = stripItems_[i];
        for (uint32_t j = i + 1; j < end && stripItems_[j].min <= a.max; ++j) {
          const StripItem& c = stripItems_[j];
          // Touch's tests but the shapes', on the copies at hand; evaluated whole rather than
          // one branch at a time, since most visits fail one of them.
          const bool meet = ((a.index | c.index) >= kTriggerBit) & (a.min <= c.max) & (c.acrossMin <= a.acrossMax) &
                            (a.acrossMin <= c.acrossMax) & (c.minY <= a.maxY) & (a.minY <= c.maxY);
          if (!meet || bucketOf(std::max(a.firstStrip, c.firstStrip)) != bucket) continue;
          const uint32_t ai = a.index & ~kTriggerBit, ci = c.index & ~kTriggerBit;
          if (objects_[ai] == objects_[ci]) continue;
          near_.push_back(ai < ci ? uint64_t{ai} << 32 | ci : uint64_t{ci} << 32 | ai);
        }
      }
    }
  }
  // The shapes of the pairs whose bounds meet, read a few pairs ahead.
  for (size_t p = 0; p < near_.size(); ++p) {
    if (p + 8 < near_.size())
      for (const size_t k : {static_cast<size_t>(near_[p + 8] >> 32), static_cast<size_t>(near_[p + 8] & 0xFFFFFFFFu)}) {
        Prefetch(&shapes_[k], sizeof(WorldShape));
        Prefetch(&bounds_[k], sizeof(WorldBounds));
      }
    if (ShapesMeet(near_[p] >> 32, near_[p] & 0xFFFFFFFFu)) pairs_.push_back(near_[p]);
  }
  for (uint32_t w : wide_)
    for (size_t j = 0; j < n; ++j) {
      if (j == w || (isWide_[j] && j < w)) continue;
      const uint64_t first = std::min<uint64_t>(w, j), second = std::max<uint64_t>(w, j);
      if (Touch(first, second)) pairs_.push_back(first << 32 | second);
    }
}

void PhysicsSystem::FixedStep(double) {
  if (stepping_) {
    Log::Error("PhysicsSystem: a physics step was asked for from inside a trigger call; it is skipped");
    return;
  }
  ++steps_;
  GatherCandidates();
  // Contacts of colliders that left since the last step (destroyed objects included) vanish
  // quietly; only pairs whose colliders both remain can exit.
  std::erase_if(contacts_, [&](const Contact& c) { return !IsLive(c) || candidateOf_[c.slotA] < 0 || candidateOf_[c.slotB] < 0; });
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
  // The new contact set is in place before any call; a collider leaving during the calls makes
  // its contacts stale, which ends their remaining calls.
  contacts_.swap(found_);
  struct Stepping {
    bool& flag;
    explicit Stepping(bool& f) : flag(f) { flag = true; }
    ~Stepping() { flag = false; }
    Stepping(const Stepping&) = delete;
    Stepping& operator=(const Stepping&) = delete;
  } stepping(stepping_);
  const bool warmExits = exits_.size() >= kWarmFrom, warmContacts = contacts_.size() >= kWarmFrom;
  for (size_t k = 0; k < exits_.size(); ++k) {
    if (warmExits) Warm(exits_, k);
    Dispatch(exits_[k], Event::Exit);
  }
  for (size_t k = 0; k < contacts_.size(); ++k) {
    if (warmContacts) Warm(contacts_, k);
    if (isNew_[k]) Dispatch(contacts_[k], Event::Enter);
    Dispatch(contacts_[k], Event::Stay);
  }
}

void PhysicsSystem::Warm(const std::vector<Contact>& calls, size_t k) const {
  // The later collider of a pair may lie anywhere in memory. Only pairs still live are followed:
  // a collider that left during the calls may be freed already.
  if (k + kWarmCollider < calls.size()) {
    const Contact& c = calls[k + kWarmCollider];
    WarmCollider(c.a);
    WarmCollider(c.b);
  }
  if (k + kWarmObject < calls.size())
    if (const Contact& c = calls[k + kWarmObject]; IsLive(c)) {
      WarmObject(*c.a);
      WarmObject(*c.b);
    }
  if (k + kWarmComponents < calls.size())
    if (const Contact& c = calls[k + kWarmComponents]; IsLive(c)) {
      WarmComponents(*c.a);
      WarmComponents(*c.b);
    }
}

void PhysicsSystem::Dispatch(const Contact& c, Event e) {
  // Each side's behaviours hear of the other collider; a call that disables, deactivates or
  // destroys either collider ends the pair's remaining calls. Only a call can change what is
  // asked here, so the answers hold until the next one.
  auto pairLive = [&] { return IsLive(c) && !c.a->gameObject().isDestroyed() && !c.b->gameObject().isDestroyed(); };
  bool live = pairLive();
  for (int side = 0; side < 2; ++side) {
    if (!live) return;
    Collider& self = side == 0 ? *c.a : *c.b;
    Collider& other = side == 0 ? *c.b : *c.a;
    // The transform is never a behaviour, and a plain box or sphere does nothing with the calls:
    // asking them would be one more object to fetch, and one more call.
    const Component* transform = &self.transform();
    const Component* quiet = slots_[side == 0 ? c.slotA : c.slotB].quiet ? &self : nullptr;
    int active = -1;  // whether self's object is active in the hierarchy; -1: not asked since the last call
    // Indexing, and the pair asked about first: a call may add components to the object, or
    // free it with its scene (a load made at once).
    for (size_t i = 0;; ++i) {
      const auto& components = self.gameObject().components();
      if (i >= components.size()) break;
      Component* comp = components[i].get();
      if (comp == transform || comp == quiet || !comp->IsBehaviour() || !comp->enabled()) continue;
      if (active < 0) active = self.gameObject().activeInHierarchy() ? 1 : 0;
      if (!active) continue;
      switch (e) {
        case Event::Enter: comp->OnTriggerEnter(other); break;
        case Event::Stay: comp->OnTriggerStay(other); break;
        case Event::Exit: comp->OnTriggerExit(other); break;
      }
      if (!(live = pairLive())) return;
      active = -1;
    }
  }
}

}  // namespace engine
