// An index from three coordinates to the stored object there, for the imports.
#include "exchange/coordinate_index.h"

namespace exchange {

size_t CoordinatesHash::operator()(const Coordinates& c) const noexcept {
  // Packs the three values into one 64-bit word by multiply-and-add, then mixes its bits
  // (the splitmix64 finaliser) so that neighbouring positions spread over the buckets.
  uint64_t h = static_cast<uint32_t>(c.X);
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<uint32_t>(c.Y);
  h = h * 0xBF58476D1CE4E5B9ULL + static_cast<uint32_t>(c.Z);
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBULL;
  h ^= h >> 31;
  return static_cast<size_t>(h);
}

CoordinateIndex& IndexToUse(CoordinateIndex* given, CoordinateIndex& own) {
  if (given) return *given;
  own = BuildCoordinateIndex();
  return own;
}

CoordinateIndex BuildCoordinateIndex() {
  CoordinateIndex index;
  size_t count = 0;
  for (store::SpaceObject* p = store::ListHead; p; p = p->Next) ++count;
  index.reserve(count);
  // Walking in list order and overwriting leaves the last object at each position.
  for (store::SpaceObject* p = store::ListHead; p; p = p->Next) index[{p->X, p->Y, p->Z}] = p;
  return index;
}

store::SpaceObject* FindIndexedObject(const CoordinateIndex& index, int32_t x, int32_t y,
                                      int32_t z) {
  auto found = index.find({x, y, z});
  return found == index.end() ? nullptr : found->second;
}

void IndexNewObject(CoordinateIndex& index, store::SpaceObject* object) {
  index[{object->X, object->Y, object->Z}] = object;
}

}  // namespace exchange
