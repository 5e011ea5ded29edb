// The browser's reference point and current object.
#include "console/reference_point.h"

#include <cmath>

namespace console {

int32_t RefX = 0, RefY = 0, RefZ = 0;
store::SpaceObject* RefObject = nullptr;
store::SpaceObject* CurrentObject = nullptr;

double DistanceToReference(const store::SpaceObject& o) {
  // The differences wrap in 32 bits, as the coordinates do.
  auto dx = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(o.X) - static_cast<uint32_t>(RefX)));
  auto dy = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(o.Y) - static_cast<uint32_t>(RefY)));
  auto dz = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(o.Z) - static_cast<uint32_t>(RefZ)));
  if (dx == 0 && dy == 0 && dz == 0) return 0;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace console
