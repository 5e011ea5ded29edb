// The browser's reference point and current object.
#include "toolkit/reference_point.h"

#include <cmath>

#include "platform/wrapping.h"

namespace console {

int32_t RefX = 0, RefY = 0, RefZ = 0;
store::SpaceObject* RefObject = nullptr;
store::SpaceObject* CurrentObject = nullptr;

double DistanceFrom(const store::SpaceObject& o, int32_t x, int32_t y, int32_t z) {
  const auto dx = static_cast<double>(platform::WrappingSubtract(o.X, x));
  const auto dy = static_cast<double>(platform::WrappingSubtract(o.Y, y));
  const auto dz = static_cast<double>(platform::WrappingSubtract(o.Z, z));
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double DistanceToReference(const store::SpaceObject& o) {
  return DistanceFrom(o, RefX, RefY, RefZ);
}

}  // namespace console
