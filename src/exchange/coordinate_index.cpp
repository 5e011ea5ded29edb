// An index from three coordinates to the stored object there, for the imports.
#include "exchange/coordinate_index.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/dos.h"

namespace exchange {

// The casts make negative coordinates well-defined unsigned values, and the multiply between the
// additions makes 1/2/0 and 2/1/0 differ. Both ends of the result matter: the low bits choose the
// slot, the top 16 become the tag. 0/0/0 hashes to 0, which is no clash with a free slot, since a
// taken one also holds an address.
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

bool At(const store::SpaceObject& object, const Coordinates& at) {
  return object.X == at.X && object.Y == at.Y && object.Z == at.Z;
}

size_t ListLength() {
  size_t count = 0;
  for (const store::SpaceObject* p = store::ListHead; p; p = p->Next) ++count;
  return count;
}
}  // namespace

// The source is left with no table and capacity 0, the same state as a new index. The two tag
// settings must travel with the slots, because they say how to read them.
CoordinateIndex::CoordinateIndex(CoordinateIndex&& other) noexcept
    : slots_(std::exchange(other.slots_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      count_(std::exchange(other.count_, 0)),
      tagged_(other.tagged_),
      addressBits_(other.addressBits_) {}

// The old table is freed while capacity_ still gives its size. Without the self-check, an index
// assigned to itself would lose its table.
CoordinateIndex& CoordinateIndex::operator=(CoordinateIndex&& other) noexcept {
  if (this != &other) {
    platform::FreeZeroedTable(slots_, capacity_ * sizeof(Slot));
    slots_ = std::exchange(other.slots_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    count_ = std::exchange(other.count_, 0);
    tagged_ = other.tagged_;
    addressBits_ = other.addressBits_;
  }
  return *this;
}

CoordinateIndex::~CoordinateIndex() { platform::FreeZeroedTable(slots_, capacity_ * sizeof(Slot)); }

void CoordinateIndex::Reserve(size_t count) {
  // The capacity must be a power of two, since hash & mask stands in for a remainder. A count of
  // 12 fits in 16 slots (48 is not above 48), while 13 needs 32.
  size_t wanted = std::bit_ceil(std::max<size_t>(16, count));
  while (Crowded(count, wanted)) wanted *= 2;
  // The table never shrinks.
  if (wanted <= capacity_) return;
  Slot* old = slots_;
  const size_t oldCapacity = capacity_;
  slots_ = static_cast<Slot*>(platform::AllocateZeroedTable(wanted * sizeof(Slot)));
  capacity_ = wanted;
  const size_t mask = capacity_ - 1;
  for (size_t i = 0; i < oldCapacity; ++i) {
    if (!old[i]) continue;
    // Every position in the old table is a different one: its free slot is found by the
    // hash alone.
    const store::SpaceObject* object = ObjectIn(old[i]);
    size_t j = CoordinatesHash{}({object->X, object->Y, object->Z}) & mask;
    while (slots_[j]) j = (j + 1) & mask;
    // The slot moves unchanged: its tag depends on the position's hash, not on the table's size.
    slots_[j] = old[i];
  }
  platform::FreeZeroedTable(old, oldCapacity * sizeof(Slot));
}

// One-way switch. Slots stay where they are, because the tag has no part in choosing them.
void CoordinateIndex::KeepWholeAddresses() {
  if (!tagged_) return;
  for (size_t i = 0; i < capacity_; ++i) slots_[i] &= AddressBits;
  tagged_ = false;
  addressBits_ = ~Slot{0};
}

CoordinateIndex::Slot CoordinateIndex::SlotFor(store::SpaceObject* object, uint64_t hash) {
  const Slot address = reinterpret_cast<uintptr_t>(object);
  // This may rewrite the whole table, so it has to come before tagged_ is read for the new slot.
  if (tagged_ && (address & ~AddressBits) != 0) KeepWholeAddresses();
  return tagged_ ? address | (hash >> TagShift << TagShift) : address;
}

// Must run before SlotOf, as growing moves entries and would make a found slot number stale. An
// empty index gets 16 slots here; one holding 12 of 16 grows to 32.
void CoordinateIndex::MakeRoom() {
  if (Crowded(count_ + 1, capacity_)) Reserve(std::max<size_t>(16, 2 * capacity_));
}

// Needs a table with at least one free slot, or the search for an absent position would not end.
// From slot 15 of 16 it goes on at slot 0. Equal tags are only a hint, so the coordinates decide.
size_t CoordinateIndex::SlotOf(const Coordinates& at, uint64_t hash) const {
  const size_t mask = capacity_ - 1;
  size_t i = hash & mask;
  for (;;) {
    const Slot slot = slots_[i];
    if (!slot || (MayHold(slot, hash) && At(*ObjectIn(slot), at))) return i;
    i = (i + 1) & mask;
  }
}

store::SpaceObject* CoordinateIndex::Find(const Coordinates& at) const {
  if (capacity_ == 0) return nullptr;
  const Slot slot = slots_[SlotOf(at, CoordinatesHash{}(at))];
  return slot ? ObjectIn(slot) : nullptr;
}

void CoordinateIndex::Prefetch(const Coordinates& at) const {
  if (capacity_ != 0) __builtin_prefetch(&slots_[CoordinatesHash{}(at) & (capacity_ - 1)]);
}

void CoordinateIndex::PrefetchObject(const Coordinates& at) const {
  if (capacity_ == 0) return;
  const uint64_t hash = CoordinatesHash{}(at);
  const size_t mask = capacity_ - 1;
  // Stops at the first slot that may match without reading coordinates, since that read is the
  // wait to be avoided. A wrong guess costs only a useless fetch.
  for (size_t i = hash & mask; slots_[i]; i = (i + 1) & mask) {
    if (MayHold(slots_[i], hash)) {
      __builtin_prefetch(ObjectIn(slots_[i]));
      return;
    }
  }
}

void CoordinateIndex::PutHashed(const Coordinates& at, uint64_t hash, store::SpaceObject* object) {
  MakeRoom();
  const size_t i = SlotOf(at, hash);
  // Replacing an object at a known position leaves the count alone.
  if (!slots_[i]) ++count_;
  const Slot slot = SlotFor(object, hash);
  slots_[i] = slot;
}

void CoordinateIndex::Put(const Coordinates& at, store::SpaceObject* object) {
  PutHashed(at, CoordinatesHash{}(at), object);
}

// A given index must already match the list; it is not rebuilt. Otherwise the result refers to the
// caller's own, which must outlive its use.
CoordinateIndex& IndexToUse(CoordinateIndex* given, CoordinateIndex& own) {
  if (given) return *given;
  own = BuildCoordinateIndex();
  return own;
}

// Walking in list order and overwriting leaves the last object at each position. Each
// slot is asked for a few objects ahead of its Put, so that the table's memory is fetched
// for several objects at once instead of one after the other.
void AddListToIndex(CoordinateIndex& index) {
  constexpr size_t Ahead = 16;
  struct Pending {
    uint64_t Hash;
    store::SpaceObject* Object;
  };
  Pending pending[Ahead];
  size_t seen = 0;
  auto put = [&index](const Pending& q) {
    index.PutHashed({q.Object->X, q.Object->Y, q.Object->Z}, q.Hash, q.Object);
  };
  for (store::SpaceObject* p = store::ListHead; p; p = p->Next, ++seen) {
    const uint64_t hash = CoordinatesHash{}({p->X, p->Y, p->Z});
    // Both builders reserve first, so a table exists here. If it grows later, the fetch is wasted
    // but PutHashed still searches the new table.
    __builtin_prefetch(&index.slots_[hash & (index.capacity_ - 1)]);
    Pending& slot = pending[seen % Ahead];
    // The ring entry is entered before it is reused: object 16 pushes out object 0.
    if (seen >= Ahead) put(slot);
    slot = {hash, p};
  }
  // Enters the rest oldest first, so that later objects still win. After 20 objects these are 4 to
  // 19; after 5, all from 0.
  for (size_t i = seen > Ahead ? seen - Ahead : 0; i < seen; ++i) put(pending[i % Ahead]);
}

CoordinateIndex BuildCoordinateIndex() {
  CoordinateIndex index;
  const size_t count = ListLength();
  index.Reserve(count + count / 8);
  AddListToIndex(index);
  return index;
}

CoordinateIndex BuildCoordinateIndex(size_t room) {
  CoordinateIndex index;
  index.Reserve(room);
  AddListToIndex(index);
  return index;
}

size_t RoomForImport(size_t listed, uint64_t importBytes) {
  // With 1000 listed and 2,400,000 bytes this gives 100,000, so room for 101,000. The quotient is
  // capped before the cast to size_t.
  const uint64_t brought =
      std::min<uint64_t>(importBytes / 24, std::max<size_t>(listed, 256 * 1024));
  return listed + static_cast<size_t>(brought);
}

store::SpaceObject* FindIndexedObject(const CoordinateIndex& index, int32_t x, int32_t y,
                                      int32_t z) {
  return index.Find({x, y, z});
}

// The object's coordinates must be set before this call, as they choose its slot and later
// searches compare them.
void IndexNewObject(CoordinateIndex& index, store::SpaceObject* object) {
  index.Put({object->X, object->Y, object->Z}, object);
}

}  // namespace exchange
