// An index from three coordinates to the stored object there, so that an import can look
// up every reported object without walking the whole list each time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/object_list.h"

namespace exchange {

struct Coordinates {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Z = 0;
  bool operator==(const Coordinates&) const = default;
};

struct CoordinatesHash {
  size_t operator()(const Coordinates& c) const noexcept;
};

// For each position, the object that store::FindObjectAt would answer: the last one in
// list order there, head included. It stays exact as long as the list changes only by
// AddObject given this index, and no indexed object moves.
//
// One flat table of 8-byte slots with open addressing (linear probing, at most three
// quarters full), on large pages where the system has them. A slot holds the object's
// address, and in the 16 bits above it that user-space addresses leave free on 64-bit
// systems, 16 bits of the position's hash: a look-up touches one or two neighbouring
// cache lines, compares those bits there, and reads an object's coordinates only where
// they match. An address that does not leave them free (a system that tags its pointers)
// turns that off for the whole table, which then compares at every taken slot it meets.
class CoordinateIndex {
 public:
  CoordinateIndex() = default;
  CoordinateIndex(CoordinateIndex&& other) noexcept;
  CoordinateIndex& operator=(CoordinateIndex&& other) noexcept;
  CoordinateIndex(const CoordinateIndex&) = delete;
  CoordinateIndex& operator=(const CoordinateIndex&) = delete;
  ~CoordinateIndex();

  // Room for Count positions without growing.
  void Reserve(size_t count);
  // The object at the position, or none.
  store::SpaceObject* Find(const Coordinates& at) const;
  // Makes Object the one at the position, in place of any there before.
  void Put(const Coordinates& at, store::SpaceObject* object);
  // The object at the position; where there is none, the one Make() returns (an object at
  // that position) is entered and returned. One search for both.
  template <typename Make>
  store::SpaceObject* FindOrPut(const Coordinates& at, Make make);
  // Asks the processor to fetch the position's slot, for a Find or Put soon after.
  void Prefetch(const Coordinates& at) const;
  // Asks the processor to fetch the object that the position's slot (fetched before)
  // names, if any.
  void PrefetchObject(const Coordinates& at) const;
  size_t size() const { return count_; }
  // Stops keeping hash bits beside the addresses, as an address that needs those bits
  // does; for the tests of that way.
  void KeepWholeAddresses();

 private:
  using Slot = uint64_t;  // 0: free
  static constexpr int TagShift = 48;
  static constexpr Slot AddressBits = (Slot{1} << TagShift) - 1;
  // The slot for an object at a position with this hash, and the object a slot holds.
  Slot SlotFor(store::SpaceObject* object, uint64_t hash);
  store::SpaceObject* ObjectIn(Slot slot) const {
    return reinterpret_cast<store::SpaceObject*>(static_cast<uintptr_t>(slot & addressBits_));
  }
  bool MayHold(Slot slot, uint64_t hash) const {
    return !tagged_ || (slot >> TagShift) == (hash >> TagShift);
  }
  // The slot that holds the position, or the free slot where it would go.
  size_t SlotOf(const Coordinates& at, uint64_t hash) const;
  // Room for one more position.
  void MakeRoom();
  void PutHashed(const Coordinates& at, uint64_t hash, store::SpaceObject* object);
  friend void AddListToIndex(CoordinateIndex& index);

  Slot* slots_ = nullptr;  // Capacity of them, a power of two, or none yet
  size_t capacity_ = 0;
  size_t count_ = 0;
  bool tagged_ = sizeof(void*) == 8;  // hash bits above the addresses
  Slot addressBits_ = sizeof(void*) == 8 ? AddressBits : ~Slot{0};
};

template <typename Make>
store::SpaceObject* CoordinateIndex::FindOrPut(const Coordinates& at, Make make) {
  MakeRoom();
  const uint64_t hash = CoordinatesHash{}(at);
  const size_t i = SlotOf(at, hash);
  if (slots_[i]) return ObjectIn(slots_[i]);
  store::SpaceObject* made = make();
  const Slot slot = SlotFor(made, hash);
  // The table stays as it was laid out when it stops keeping hash bits: the free slot
  // found is still the one.
  slots_[i] = slot;
  ++count_;
  return made;
}

// Builds the index from the whole list behind ListHead, head included, with room for an
// eighth more objects.
CoordinateIndex BuildCoordinateIndex();
// The same with room for Room positions in all (more make it grow), without first
// counting the list.
CoordinateIndex BuildCoordinateIndex(size_t room);
// The room an index wants for a list of about Listed objects into which files of
// ImportBytes bytes in all are imported: a report's sighting takes at least 24 bytes, so
// such an index rarely grows. Never room for more new objects than the list holds already
// or 256 Ki, whichever is more, so that a huge file of few positions does not reserve a
// huge table.
size_t RoomForImport(size_t listed, uint64_t importBytes);
// The index an import works with: Given when a caller shares one across several files,
// otherwise Own, built here from the list.
CoordinateIndex& IndexToUse(CoordinateIndex* given, CoordinateIndex& own);

// The indexed object at the position, or none.
store::SpaceObject* FindIndexedObject(const CoordinateIndex& index, int32_t x, int32_t y,
                                      int32_t z);

// Records a node just inserted at a position where no other object lies.
void IndexNewObject(CoordinateIndex& index, store::SpaceObject* object);

}  // namespace exchange
