// An index from three coordinates to the stored object there, so that an import can look
// up every reported object without walking the whole list each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
// AddObject given this index.
//
// One flat table of slots with open addressing (linear probing, at most three quarters
// full), so a look-up touches one or two neighbouring cache lines, and building or
// dropping it is one allocation, not one per entry.
class CoordinateIndex {
 public:
  // Room for Count positions without growing.
  void Reserve(size_t count);
  // The object at the position, or none.
  store::SpaceObject* Find(const Coordinates& at) const;
  // Makes Object the one at the position, in place of any there before.
  void Put(const Coordinates& at, store::SpaceObject* object);
  // Asks the processor to fetch the position's slot, for a Find or Put soon after.
  void Prefetch(const Coordinates& at) const;
  size_t size() const { return count_; }

 private:
  struct Slot {
    Coordinates At;
    store::SpaceObject* Object = nullptr;  // none: the slot is free
  };
  size_t SlotOf(const Coordinates& at) const;
  void Grow();

  std::vector<Slot> slots_;  // a power of two of them, or none yet
  size_t count_ = 0;
};

// Builds the index from the whole list behind ListHead, head included.
CoordinateIndex BuildCoordinateIndex();
// The index an import works with: Given when a caller shares one across several files,
// otherwise Own, built here from the list.
CoordinateIndex& IndexToUse(CoordinateIndex* given, CoordinateIndex& own);

// The indexed object at the position, or none.
store::SpaceObject* FindIndexedObject(const CoordinateIndex& index, int32_t x, int32_t y,
                                      int32_t z);

// Records a node just inserted at a position where no other object lies.
void IndexNewObject(CoordinateIndex& index, store::SpaceObject* object);

}  // namespace exchange
