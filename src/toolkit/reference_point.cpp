// The browser's reference point and current object.
#include "toolkit/reference_point.h"

#include "store/object_sort.h"

namespace console {

int32_t RefX = 0, RefY = 0, RefZ = 0;
store::SpaceObject* RefObject = nullptr;
store::SpaceObject* CurrentObject = nullptr;

double DistanceToReference(const store::SpaceObject& o) {
  return store::DistanceFrom(o, RefX, RefY, RefZ);
}

}  // namespace console
