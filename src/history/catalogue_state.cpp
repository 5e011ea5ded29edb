// The catalogue by coordinates, its fingerprint and the differences between two states.
#include "history/catalogue_state.h"

#include <algorithm>
#include <tuple>

namespace history {

namespace {

// splitmix64's finaliser: every input bit reaches every output bit.
uint64_t Mix(uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBULL;
  h ^= h >> 31;
  return h;
}

uint64_t HashOf(const ObjectState& s) {
  uint64_t h = Mix(static_cast<uint32_t>(s.X) + 0x9E3779B97F4A7C15ULL);
  h = Mix(h ^ static_cast<uint32_t>(s.Y));
  h = Mix(h ^ static_cast<uint32_t>(s.Z));
  h = Mix(h ^ (uint64_t{s.Kind} << 32 | static_cast<uint16_t>(s.PlanetsOrStars) << 16 |
               static_cast<uint16_t>(s.Moons)));
  for (char c : s.Name) h = Mix(h ^ static_cast<uint8_t>(c));
  return h;
}

auto Key(const ObjectState& s) { return std::tie(s.X, s.Y, s.Z); }

}  // namespace

std::string_view OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::New: return "neu";
    case Outcome::Refined: return "verfeinert";
    case Outcome::Unchanged: return "unverändert";
    case Outcome::Changed: return "geändert";
    case Outcome::Deleted: return "gelöscht";
  }
  return "";
}

ObjectState StateOf(const store::SpaceObject& object) {
  ObjectState s;
  s.X = object.X;
  s.Y = object.Y;
  s.Z = object.Z;
  s.Kind = object.Kind;
  if (object.Kind == store::KindPS) {
    s.PlanetsOrStars = object.PlanetsOrStars;
    s.Moons = object.Moons;
    s.Name = object.Name.substr(0, store::MaxNameLength);
  } else if (object.Kind == store::KindOP) {
    s.PlanetsOrStars = object.PlanetsOrStars;
  }
  return s;
}

CatalogueState StateOfList() {
  CatalogueState state;
  size_t count = 0;
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next) ++count;
  state.reserve(count);
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next)
    state.insert_or_assign(exchange::Coordinates{p->X, p->Y, p->Z}, StateOf(*p));
  return state;
}

uint64_t FingerprintOfList() {
  // A sum of the objects' hashes does not depend on their order.
  uint64_t sum = 0;
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next)
    sum += HashOf(StateOf(*p));
  return sum;
}

std::vector<Change> Differences(const CatalogueState& before, const CatalogueState& after) {
  std::vector<Change> changes;
  for (const auto& [at, state] : after) {
    auto old = before.find(at);
    if (old == before.end())
      changes.push_back({state, Outcome::New});
    else if (!(old->second == state))
      changes.push_back({state, Outcome::Changed});
  }
  for (const auto& [at, state] : before)
    if (!after.contains(at)) changes.push_back({state, Outcome::Deleted});
  std::sort(changes.begin(), changes.end(),
            [](const Change& a, const Change& b) { return Key(a.State) < Key(b.State); });
  return changes;
}

}  // namespace history
