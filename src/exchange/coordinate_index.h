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
// One flat table of 16-byte slots (the position's 64-bit hash and the object) with open
// addressing (linear probing, at most three quarters full), on large pages where the
// system has them: a look-up touches one or two neighbouring cache lines, compares
// hashes there, and reads an object's coordinates only where the hash matches.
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
  size_t size() const { return count_; }

 private:
  struct Slot {
    uint64_t Hash = 0;
    store::SpaceObject* Object = nullptr;  // none: the slot is free
  };
  // The slot that holds the position, or the free slot where it would go.
  size_t SlotOf(const Coordinates& at, uint64_t hash) const;
  // Room for one more position.
  void MakeRoom();
  void PutHashed(const Coordinates& at, uint64_t hash, store::SpaceObject* object);
  friend void AddListToIndex(CoordinateIndex& index);

  Slot* slots_ = nullptr;  // Capacity of them, a power of two, or none yet
  size_t capacity_ = 0;
  size_t count_ = 0;
};

template <typename Make>
store::SpaceObject* CoordinateIndex::FindOrPut(const Coordinates& at, Make make) {
  MakeRoom();
  const uint64_t hash = CoordinatesHash{}(at);
  Slot& slot = slots_[SlotOf(at, hash)];
  if (slot.Object) return slot.Object;
  store::SpaceObject* made = make();
  slot = {hash, made};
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
