// The catalogue as the history compares it: by coordinates, one state per position (the
// object an import would merge into there), with only the fields its kind uses.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/coordinate_index.h"
#include "store/data_file.h"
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
// The same of a list that is these data-file records, worked out from several threads.
uint64_t FingerprintOf(std::span<const store::ObjectRecord> records);

struct Change {
  ObjectState State;            // after the change; the state that went for a deletion
  Outcome What = Outcome::New;  // New, Changed or Deleted
};
// What turned Before into After, ordered by coordinates.
std::vector<Change> Differences(const CatalogueState& before, const CatalogueState& after);

// The same state as a fixed-size record, so that a whole catalogue of them is one block:
// taken and compared in a few milliseconds for a million objects, with no node or name
// allocated per object.
struct FlatState {
  int32_t X = 0, Y = 0, Z = 0;
  int16_t PlanetsOrStars = 0;
  int16_t Moons = 0;
  store::ObjectKind Kind = 0;
  uint8_t NameLength = 0;
  std::array<char, store::MaxNameLength> Name{};  // the bytes past NameLength stay zero
  bool operator==(const FlatState&) const = default;
};
using FlatCatalogue = std::vector<FlatState>;

FlatState Flattened(const ObjectState& state);
ObjectState Unflattened(const FlatState& state);
// The list behind the head in list order, every object.
FlatCatalogue FlatStateOfList();
// Whether the list behind the head is States, object for object in list order.
bool ListIs(const FlatCatalogue& states);
// The same for data-file records: the bytes a kind does not use (a black hole's leftover
// moons) are no difference.
bool ListIs(std::span<const store::ObjectRecord> records);
// The records' states in their order.
FlatCatalogue FlatStatesOf(std::span<const store::ObjectRecord> records);
// Sorts by coordinates and keeps one state per position: the last in list order.
void KeepOnePerPosition(FlatCatalogue& states);
// What turned Before into After, both kept one per position, ordered by coordinates.
std::vector<Change> Differences(const FlatCatalogue& before, const FlatCatalogue& after);
// Before with each position of Newer put in (Newer's state replaces Before's); both kept
// one per position, and so is the result.
FlatCatalogue Overlaid(const FlatCatalogue& before, const FlatCatalogue& newer);

}  // namespace history
