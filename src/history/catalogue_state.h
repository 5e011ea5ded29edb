// The catalogue as the history compares it: by coordinates, one state per position (the
// object an import would merge into there), with only the fields its kind uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/coordinate_index.h"
#include "store/object_list.h"

namespace history {

struct ObjectState {
  int32_t X = 0, Y = 0, Z = 0;
  store::ObjectKind Kind = 0;
  int16_t PlanetsOrStars = 0;  // planets of a PS, stars of an OP, else 0
  int16_t Moons = 0;           // PS only
  std::string Name;            // PS only, code page 437
  bool operator==(const ObjectState&) const = default;
};

enum class Outcome : uint8_t { New, Refined, Unchanged, Changed, Deleted };
// "neu", "verfeinert", "unverändert", "geändert", "gelöscht" (UTF-8).
std::string_view OutcomeName(Outcome outcome);

using CatalogueState =
    std::unordered_map<exchange::Coordinates, ObjectState, exchange::CoordinatesHash>;

ObjectState StateOf(const store::SpaceObject& object);
// The list behind the head; where several objects share a position, the last in list order.
CatalogueState StateOfList();
// A number that changes with the catalogue's content but not with its order (a sort), and
// so tells whether the catalogue on disk is the one the history last saw.
uint64_t FingerprintOfList();

struct Change {
  ObjectState State;            // after the change; the state that went for a deletion
  Outcome What = Outcome::New;  // New, Changed or Deleted
};
// What turned Before into After, ordered by coordinates.
std::vector<Change> Differences(const CatalogueState& before, const CatalogueState& after);

}  // namespace history
