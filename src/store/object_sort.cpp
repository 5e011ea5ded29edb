// The sort of the list by up to five criteria.
#include "store/object_sort.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/wrapping.h"
#include "store/data_file.h"

namespace store {

namespace {

// What the criteria compare of one object, worked out once per object.
struct SortKey {
  int32_t X = 0, Y = 0, Z = 0;
  int KindPosition = 0;
  double Distance = 0;
};

// Position of a kind in the order; a stored kind outside 0..8 sorts behind all of them.
int KindPosition(const SortOrder& order, ObjectKind kind) {
  for (int i = 0; i < KindCount; ++i)
    if (order.Kinds[i] == kind) return i;
  return KindCount;
}

SortKey KeyOf(const SpaceObject& object, const SortOrder& order, int32_t refX, int32_t refY,
              int32_t refZ) {
  return {object.X, object.Y, object.Z, KindPosition(order, object.Kind),
          DistanceFrom(object, refX, refY, refZ)};
}

// Three-way answer of one criterion: positive when a must come after b, 0 when equal.
template <class T>
int Order(T a, T b) {
  return (a > b) - (a < b);
}

int CriterionOrder(uint8_t code, const SortKey& a, const SortKey& b) {
  switch (code) {
    case 0: return Order(a.KindPosition, b.KindPosition);
    case 1: return Order(a.X, b.X);
    case 2: return Order(b.X, a.X);
    case 3: return Order(a.Y, b.Y);
    case 4: return Order(b.Y, a.Y);
    case 5: return Order(a.Z, b.Z);
    case 6: return Order(b.Z, a.Z);
    // Distances sort as the menu texts say: "aufsteigend" puts the nearer object first.
    case 7: return Order(a.Distance, b.Distance);
    case 8: return Order(b.Distance, a.Distance);
    default: return 0;
  }
}

// True when a must come after b: the first criterion that tells them apart decides.
// Every criterion is a total preorder on its key, so this is a strict weak ordering.
bool OutOfOrder(const SortOrder& order, const SortKey& a, const SortKey& b) {
  for (uint8_t code : order.Criteria) {
    const int result = CriterionOrder(code, a, b);
    if (result != 0) return result > 0;
  }
  return false;
}

// One object of the sort: its key and the index of its copied contents.
struct SortEntry {
  SortKey Key;
  size_t Index = 0;
};

}  // namespace

double DistanceFrom(const SpaceObject& o, int32_t x, int32_t y, int32_t z) {
  const auto dx = static_cast<double>(platform::WrappingSubtract(o.X, x));
  const auto dy = static_cast<double>(platform::WrappingSubtract(o.Y, y));
  const auto dz = static_cast<double>(platform::WrappingSubtract(o.Z, z));
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool CompareObjects(const SpaceObject& a, const SpaceObject& b, const SortOrder& order,
                    int32_t refX, int32_t refY, int32_t refZ) {
  return OutOfOrder(order, KeyOf(a, order, refX, refY, refZ), KeyOf(b, order, refX, refY, refZ));
}

// Gives the order that exchanging out-of-order neighbours until no pass exchanges any
// gives, in n log n: such exchanges never pass objects that no criterion tells apart and
// stop only when the list is ordered, which is what a stable sort by the same strict weak
// ordering yields, and that result is unique. The keys (distances included) are worked out
// once per object. Node contents move through records, so the links, the numbers and the
// fields a kind does not use stay in their nodes.
void SortObjects(SpaceObject* head, const SortOrder& order, int32_t refX, int32_t refY,
                 int32_t refZ) {
  if (head == nullptr || head->Next == nullptr) return;
  size_t count = 0;
  for (SpaceObject* p = head->Next; p != nullptr; p = p->Next) ++count;
  std::vector<ObjectRecord> contents;
  std::vector<SortEntry> entries;
  contents.reserve(count);
  entries.reserve(count);
  for (SpaceObject* p = head->Next; p != nullptr; p = p->Next) {
    ObjectRecord record{};
    ObjectToRecord(*p, record);
    entries.push_back({KeyOf(*p, order, refX, refY, refZ), contents.size()});
    contents.push_back(record);
  }
  std::stable_sort(
      entries.begin(), entries.end(),
      [&order](const SortEntry& a, const SortEntry& b) { return OutOfOrder(order, b.Key, a.Key); });
  SpaceObject* p = head->Next;
  for (size_t position = 0; position < entries.size(); ++position, p = p->Next)
    if (entries[position].Index != position) RecordToObject(contents[entries[position].Index], *p);
}

}  // namespace store
