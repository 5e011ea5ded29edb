// The merge rule of the imports: a sighting at coordinates already taken refines the
// stored object instead of adding a second one.
#include "exchange/merge.h"

#include <algorithm>
#include <string>

namespace exchange {

namespace {

// The name a planetary scan gives a central star that has none yet; such a system takes
// the name of the next report at its coordinates.
constexpr std::string_view NoNameYet = "noch kein Name";

bool RefinesSighting(store::ObjectKind kind) {
  return kind == store::KindBH || kind == store::KindSN || kind == store::KindNE ||
         kind == store::KindGS || kind == store::KindMH;
}

}  // namespace

void MergeTally::Count(MergeOutcome outcome) {
  switch (outcome) {
    case MergeOutcome::New: ++New; break;
    case MergeOutcome::Refined: ++Refined; break;
    case MergeOutcome::Unchanged: ++Unchanged; break;
  }
}

namespace {

// What one merge did, and the object at the position after it.
struct Merged {
  MergeOutcome Outcome;
  store::SpaceObject* Stored;
};

Merged Merge(store::ObjectKind kind, int32_t x, int32_t y, int32_t z, uint8_t planetsOrStars,
             uint8_t moons, std::string_view name, CoordinateIndex* index) {
  std::string_view storedName = name.substr(0, std::min(name.size(), store::MaxNameLength));
  bool added = false;
  auto addObject = [&] {
    store::SpaceObject* p = store::ListHead;
    store::NewObject(p);
    p->Kind = kind;
    p->X = x;
    p->Y = y;
    p->Z = z;
    store::SetKindFields(*p, planetsOrStars, moons, storedName);
    added = true;
    return p;
  };
  // A new object is the only one at its position, so it is also the last one there in
  // list order: the index takes it in the same search that found the position free.
  store::SpaceObject* stored =
      index ? index->FindOrPut({x, y, z}, addObject) : store::FindObjectAt(x, y, z);
  if (!stored) stored = addObject();
  if (added) return {MergeOutcome::New, stored};
  bool changed = false;
  auto set = [&changed](auto& field, auto value) {
    if (field != value) changed = true;
    field = value;
  };
  switch (stored->Kind) {
    case store::KindUS:
      // An unknown star becomes what the sighting tells, with the fields that kind carries.
      if (store::FieldsOfKind(kind).Count() || RefinesSighting(kind)) {
        stored->Kind = kind;
        store::SetKindFields(*stored, planetsOrStars, moons, storedName);
        changed = true;
      }
      break;
    case store::KindUM:
      if (RefinesSighting(kind)) set(stored->Kind, kind);
      break;
    case store::KindPS:
      if (stored->Name == NoNameYet) {
        stored->Name = storedName;
        changed = changed || storedName != NoNameYet;
      }
      if (stored->PlanetsOrStars == 0) set(stored->PlanetsOrStars, int16_t{planetsOrStars});
      if (stored->Moons == 0) set(stored->Moons, int16_t{moons});
      break;
    default: break;
  }
  return {changed ? MergeOutcome::Refined : MergeOutcome::Unchanged, stored};
}

}  // namespace

MergeOutcome AddObject(store::ObjectKind kind, int32_t x, int32_t y, int32_t z,
                       uint8_t planetsOrStars, uint8_t moons, std::string_view name,
                       CoordinateIndex* index) {
  return Merge(kind, x, y, z, planetsOrStars, moons, name, index).Outcome;
}

void MergeObject(MergeSession& session, store::ObjectKind kind, int32_t x, int32_t y, int32_t z,
                 uint8_t planetsOrStars, uint8_t moons, std::string_view name) {
  const Merged merged = Merge(kind, x, y, z, planetsOrStars, moons, name, session.Index);
  session.Tally.Count(merged.Outcome);
  if (ImportObserver* observer = CurrentImportObserver())
    observer->ObjectMerged(*merged.Stored, merged.Outcome);
}

}  // namespace exchange
