// The browser's reference point and current object, read by the jump calculator, the sort
// and the star map.
#pragma once

#include <cstdint>

#include "store/object_list.h"

namespace console {

extern int32_t RefX, RefY, RefZ;
// The object chosen as reference; only colours its row. Cleared when it is deleted.
extern store::SpaceObject* RefObject;
extern store::SpaceObject* CurrentObject;

// Distance of an object from the point (X, Y, Z): the differences wrap in 32 bits, as the
// coordinates do, the rest is in double. The distance column and the sort by distance
// both go through it, so they always agree.
double DistanceFrom(const store::SpaceObject& object, int32_t x, int32_t y, int32_t z);
// The same from the reference point.
double DistanceToReference(const store::SpaceObject& object);

}  // namespace console
