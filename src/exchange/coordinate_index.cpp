// An index from three coordinates to the stored object there, for the imports.
#include "exchange/coordinate_index.h"

#include <algorithm>
#include <bit>

namespace exchange {

size_t CoordinatesHash::operator()(const Coordinates& c) const noexcept {
  // Packs the three values into one 64-bit word by multiply-and-add, then mixes its bits
  // (the splitmix64 finaliser) so that neighbouring positions spread over the slots.
  uint64_t h = static_cast<uint32_t>(c.X);
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<uint32_t>(c.Y);
  h = h * 0xBF58476D1CE4E5B9ULL + static_cast<uint32_t>(c.Z);
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBULL;
  h ^= h >> 31;
  return static_cast<size_t>(h);
}

namespace {
// A table with more than three quarters of its slots taken grows.
bool Crowded(size_t count, size_t slots) { return 4 * count > 3 * slots; }
}  // namespace

void CoordinateIndex::Reserve(size_t count) {
  size_t wanted = std::bit_ceil(std::max<size_t>(16, count));
  while (Crowded(count, wanted)) wanted *= 2;
  if (wanted <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(wanted, Slot{});
  for (const Slot& slot : old)
    if (slot.Object) slots_[SlotOf(slot.At)] = slot;
}

void CoordinateIndex::Grow() { Reserve(2 * slots_.size()); }

// The slot that holds the position, or the free slot where it would go.
size_t CoordinateIndex::SlotOf(const Coordinates& at) const {
  const size_t mask = slots_.size() - 1;
  const size_t hash = CoordinatesHash{}(at);
  size_t i = hash & mask;
  while (slots_[i].Object && !(slots_[i].At == at)) i = (i + 1) & mask;
  return i;
}

store::SpaceObject* CoordinateIndex::Find(const Coordinates& at) const {
  return slots_.empty() ? nullptr : slots_[SlotOf(at)].Object;
}

void CoordinateIndex::Prefetch(const Coordinates& at) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[CoordinatesHash{}(at) & (slots_.size() - 1)]);
}

void CoordinateIndex::Put(const Coordinates& at, store::SpaceObject* object) {
  if (Crowded(count_ + 1, slots_.size())) Grow();
  Slot& slot = slots_[SlotOf(at)];
  if (!slot.Object) ++count_;
  slot.At = at;
  slot.Object = object;
}

CoordinateIndex& IndexToUse(CoordinateIndex* given, CoordinateIndex& own) {
  if (given) return *given;
  own = BuildCoordinateIndex();
  return own;
}

CoordinateIndex BuildCoordinateIndex() {
  CoordinateIndex index;
  size_t count = 0;
  for (store::SpaceObject* p = store::ListHead; p; p = p->Next) ++count;
  // Room for the objects an import adds too, up to an eighth more.
  index.Reserve(count + count / 8);
  // Walking in list order and overwriting leaves the last object at each position. Each
  // slot is asked for a few objects ahead of its Put, so that the table's memory is
  // fetched for several objects at once instead of one after the other.
  constexpr size_t Ahead = 16;
  store::SpaceObject* pending[Ahead];
  size_t seen = 0;
  for (store::SpaceObject* p = store::ListHead; p; p = p->Next, ++seen) {
    index.Prefetch({p->X, p->Y, p->Z});
    store::SpaceObject*& slot = pending[seen % Ahead];
    if (seen >= Ahead) index.Put({slot->X, slot->Y, slot->Z}, slot);
    slot = p;
  }
  for (size_t i = seen > Ahead ? seen - Ahead : 0; i < seen; ++i) {
    store::SpaceObject* q = pending[i % Ahead];
    index.Put({q->X, q->Y, q->Z}, q);
  }
  return index;
}

store::SpaceObject* FindIndexedObject(const CoordinateIndex& index, int32_t x, int32_t y,
                                      int32_t z) {
  return index.Find({x, y, z});
}

void IndexNewObject(CoordinateIndex& index, store::SpaceObject* object) {
  index.Put({object->X, object->Y, object->Z}, object);
}

}  // namespace exchange
