// The merge rule that both imports share, and the tally of what one import's merges did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/coordinate_index.h"
#include "exchange/import_observer.h"
#include "store/object_list.h"

namespace exchange {

// The merges of one import, counted.
struct MergeTally {
  size_t New = 0;
  size_t Refined = 0;
  size_t Unchanged = 0;
  void Count(MergeOutcome outcome);
  size_t Objects() const { return New + Refined + Unchanged; }
  bool operator==(const MergeTally&) const = default;
};

// Adds one object behind the head, or merges it into the object already stored at x/y/z.
// With an index the look-up goes through it, and a new object is entered into it.
MergeOutcome AddObject(store::ObjectKind kind, int32_t x, int32_t y, int32_t z,
                       uint8_t planetsOrStars, uint8_t moons, std::string_view name,
                       CoordinateIndex* index = nullptr);

// The state of one import's merging: where stored objects are looked up, and the tally
// so far.
struct MergeSession {
  CoordinateIndex* Index = nullptr;
  MergeTally Tally;
};
// AddObject within a session: counted, and told to the import's listener, if any.
void MergeObject(MergeSession& session, store::ObjectKind kind, int32_t x, int32_t y, int32_t z,
                 uint8_t planetsOrStars, uint8_t moons, std::string_view name);

// What a caller may give an import.
struct ImportOptions {
  // An index of the whole list that the caller keeps across several imports; without one
  // the import builds its own.
  CoordinateIndex* Index = nullptr;
  // A report's console line per object; off where nobody will see the console.
  bool Echo = true;
};

}  // namespace exchange
