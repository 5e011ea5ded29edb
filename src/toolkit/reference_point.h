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

// Distance of an object from the reference point (store::DistanceFrom, as the sort uses).
double DistanceToReference(const store::SpaceObject& object);

}  // namespace console
