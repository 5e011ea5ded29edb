// The browser's reference point and current object.
#include "toolkit/reference_point.h"

#include <cmath>

#include "platform/wrapping.h"
#include "toolkit/toolkit.h"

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

// The column has room for eleven characters up to the screen's edge. Distances from 10^8
// on would run into the next row, so they are shortened to fit: the exponent form loses
// its leading blank and its last fraction digit, the fixed form its last decimal.
std::string DistanceColumnText(double distance) {
  constexpr size_t Room = 11;
  std::string text = RealToStr(distance, 8, 2);
  if (text.size() <= Room) return text;
  const size_t exponent = text.find('E');
  if (exponent == std::string::npos) return text.substr(0, Room);
  if (text[0] == ' ') text.erase(0, 1);
  while (text.size() > Room && text.find('E') > 2) text.erase(text.find('E') - 1, 1);
  return text;
}

}  // namespace console
