// The merge rule that both imports share, what a merge did, and how an import tells a
// caller about every object it names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/coordinate_index.h"
#include "store/object_list.h"

namespace exchange {

// What one merge did: an object added, a stored object that changed (a sighting that
// became what was found there, a planetary system that got its name or counts), or a
// stored object that stayed as it was.
enum class MergeResult : uint8_t { New, Refined, Unchanged };

// The merges of one import, counted.
struct MergeTally {
  size_t New = 0;
  size_t Refined = 0;
  size_t Unchanged = 0;
  void Count(MergeResult result);
  size_t Objects() const { return New + Refined + Unchanged; }
  bool operator==(const MergeTally&) const = default;
};

// One object as a report or an exchange line names it, and what merging it did.
struct ImportedObject {
  store::ObjectKind Kind = 0;
  int32_t X = 0, Y = 0, Z = 0;
  uint8_t PlanetsOrStars = 0;
  uint8_t Moons = 0;
  std::string_view Name;  // at most 30 characters, as it would be stored
  MergeResult Result = MergeResult::New;
  const store::SpaceObject* Stored = nullptr;  // the object in the list after the merge
};

// Told about every object an import merges, in the order of the file, and about every
// position line of a report (the ship's track). Imports without an observer do no work
// for one.
class ImportObserver {
 public:
  virtual ~ImportObserver() = default;
  virtual void ObjectMerged(const ImportedObject& object) = 0;
  virtual void ShipMoved(int32_t x, int32_t y, int32_t z) { (void)x, (void)y, (void)z; }
};

// Adds one object behind the head, or merges it into the object already stored at x/y/z.
// With an index the look-up goes through it, and a new object is entered into it.
MergeResult AddObject(store::ObjectKind kind, int32_t x, int32_t y, int32_t z,
                      uint8_t planetsOrStars, uint8_t moons, std::string_view name,
                      CoordinateIndex* index = nullptr);

// The state of one import's merging: where stored objects are looked up, who hears of
// each merge, and the tally so far.
struct MergeSession {
  CoordinateIndex* Index = nullptr;
  ImportObserver* Observer = nullptr;
  MergeTally Tally;
};
// AddObject within a session: counted, and told to the observer.
void MergeObject(MergeSession& session, store::ObjectKind kind, int32_t x, int32_t y, int32_t z,
                 uint8_t planetsOrStars, uint8_t moons, std::string_view name);

// What a caller may give an import.
struct ImportOptions {
  // An index of the whole list that the caller keeps across several imports; without one
  // the import builds its own.
  CoordinateIndex* Index = nullptr;
  ImportObserver* Observer = nullptr;
  // A report's console line per object; off where nobody will see the console.
  bool Echo = true;
};

}  // namespace exchange
