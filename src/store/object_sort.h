// The order of the list: up to five criteria (kind, a coordinate either way, the distance
// from a point either way) and the order of the kinds, and the sort of the list by them.
// The browser's sort menu and the command line's --sortiert both sort through here.
#pragma once

#include <array>
#include <cstdint>

#include "store/object_list.h"

namespace store {

// The criterion codes: 0 kind (in Kinds' order), 1/2 X rising/falling, 3/4 Y, 5/6 Z,
// 7/8 distance from the point rising/falling. Unknown codes tell no objects apart.
struct SortOrder {
  std::array<uint8_t, 5> Criteria = {0, 1, 3, 5, 7};  // in falling priority
  std::array<ObjectKind, KindCount> Kinds = {0, 1, 3, 4, 5, 2, 6, 7, 8};
};

// Distance of an object from the point (X, Y, Z): the differences wrap in 32 bits, as the
// coordinates do, the rest is in double. The distance column and the sort by distance both
// go through it, so they always agree.
double DistanceFrom(const SpaceObject& object, int32_t x, int32_t y, int32_t z);

// True when A must come after B: the first criterion that tells them apart decides.
bool CompareObjects(const SpaceObject& a, const SpaceObject& b, const SortOrder& order,
                    int32_t refX, int32_t refY, int32_t refZ);
// Sorts the objects behind the head; the head stays first. Node contents move, the nodes
// and their numbers stay.
void SortObjects(SpaceObject* head, const SortOrder& order, int32_t refX, int32_t refY,
                 int32_t refZ);

}  // namespace store
