// The catalogue by coordinates, its fingerprint and the differences between two states.
#include "history/catalogue_state.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <tuple>

#include "platform/parallel.h"

namespace history {

namespace {

// splitmix64's finaliser: every input bit reaches every output bit.
uint64_t Mix(uint64_t h) {
  // Each step can be undone, as both multipliers are odd, so different inputs give different
  // outputs; zero stays zero.
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBULL;
  h ^= h >> 31;
  return h;
}

uint64_t HashOf(const FlatState& s) {
  // The added constant keeps an X of 0 from entering as 0, which Mix would hand back unchanged.
  // Each later field is folded into the mixed result so far, so swapping the values of X and Y
  // gives another input.
  uint64_t h = Mix(static_cast<uint32_t>(s.X) + 0x9E3779B97F4A7C15ULL);
  h = Mix(h ^ static_cast<uint32_t>(s.Y));
  h = Mix(h ^ static_cast<uint32_t>(s.Z));
  // Kind, planets or stars, and moons share one word: a kind value of 2 with 3 planets and 1 moon
  // gives 200030001h.
  h = Mix(h ^ (uint64_t{s.Kind} << 32 | static_cast<uint16_t>(s.PlanetsOrStars) << 16 |
               static_cast<uint16_t>(s.Moons)));
  for (size_t i = 0; i < s.NameLength; ++i) h = Mix(h ^ static_cast<uint8_t>(s.Name[i]));
  return h;
}

// The tuple refers to the state's own fields, so it must not outlive the state. It orders by X,
// then Y, then Z.
auto Key(const ObjectState& s) { return std::tie(s.X, s.Y, s.Z); }
auto Key(const FlatState& s) { return std::tie(s.X, s.Y, s.Z); }
bool Before(const FlatState& a, const FlatState& b) { return Key(a) < Key(b); }
bool SamePosition(const FlatState& a, const FlatState& b) { return Key(a) == Key(b); }

// Fields that the kind does not carry stay as a fresh FlatState has them, so objects that differ
// only there compare equal and hash alike.
FlatState FlatStateOf(const store::SpaceObject& object) {
  FlatState s;
  s.X = object.X;
  s.Y = object.Y;
  s.Z = object.Z;
  s.Kind = object.Kind;
  const store::KindFields fields = store::FieldsOfKind(object.Kind);
  if (fields.Count()) s.PlanetsOrStars = object.PlanetsOrStars;
  if (fields.Moons) s.Moons = object.Moons;
  if (fields.Name) {
    s.NameLength = static_cast<uint8_t>(std::min(object.Name.size(), store::MaxNameLength));
    std::copy_n(object.Name.begin(), s.NameLength, s.Name.begin());
  }
  return s;
}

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

ObjectState StateOf(const store::SpaceObject& object) { return Unflattened(FlatStateOf(object)); }

// Works on the list behind its head, which is not counted as an object.
CatalogueState StateOfList() {
  CatalogueState state;
  size_t count = 0;
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next) ++count;
  state.reserve(count);
  // Where several objects share a position, the last in list order replaces the earlier ones.
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next)
    state.insert_or_assign(exchange::Coordinates{p->X, p->Y, p->Z}, StateOf(*p));
  return state;
}

uint64_t FingerprintOfList() {
  // A sum of the objects' hashes does not depend on their order.
  uint64_t sum = 0;
  // The sum wraps modulo 2^64. Two equal objects both count, where an exclusive or would cancel
  // them out; an empty list gives 0.
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next)
    sum += HashOf(FlatStateOf(*p));
  return sum;
}

// Gives the same value as FingerprintOfList for the same objects, because wrapping sums can be
// split and added in any order. The records must match the current list, since that is what the
// fallback reads.
uint64_t FingerprintOf(std::span<const store::ObjectRecord> records) {
  // Parts of the records are summed side by side, each into a sum of its own.
  std::mutex taking;
  uint64_t total = 0;
  bool outOfMemory = false;
  platform::InParallel(records.size(), 65536, [&](size_t from, size_t to) {
    uint64_t sum = 0;
    bool failed = false;
    try {
      // Only the fields its kind carries are taken from a record, so one object serves all.
      store::SpaceObject object;
      for (const store::ObjectRecord& record : records.subspan(from, to - from)) {
        store::RecordToObject(record, object);
        sum += HashOf(FlatStateOf(object));
      }
    } catch (const std::bad_alloc&) {
      failed = true;  // a long name
    }
    // Taken once per part, after its summing, so the parts do not wait for each other at every
    // record. A failed part adds an incomplete sum, but the flag then keeps the total from being
    // returned.
    const std::lock_guard<std::mutex> taken(taking);
    total += sum;
    outOfMemory = outOfMemory || failed;
  });
  // The list is these records, and asking it needs no memory.
  return outOfMemory ? FingerprintOfList() : total;
}

// Copies the fields without asking what the kind carries, unlike FlatStateOf. A name beyond
// MaxNameLength is cut, so it does not survive the way back through Unflattened.
FlatState Flattened(const ObjectState& state) {
  FlatState s;
  s.X = state.X;
  s.Y = state.Y;
  s.Z = state.Z;
  s.Kind = state.Kind;
  s.PlanetsOrStars = state.PlanetsOrStars;
  s.Moons = state.Moons;
  s.NameLength = static_cast<uint8_t>(std::min(state.Name.size(), store::MaxNameLength));
  std::copy_n(state.Name.begin(), s.NameLength, s.Name.begin());
  return s;
}

ObjectState Unflattened(const FlatState& state) {
  return {state.X,
          state.Y,
          state.Z,
          state.Kind,
          state.PlanetsOrStars,
          state.Moons,
          std::string(state.Name.data(), state.NameLength)};
}

// Keeps list order and objects that share a position; KeepOnePerPosition must follow before the
// result goes to Differences or Overlaid.
FlatCatalogue FlatStateOfList() {
  FlatCatalogue states;
  size_t count = 0;
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next) ++count;
  states.reserve(count);
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next)
    states.push_back(FlatStateOf(*p));
  return states;
}

// The order counts too. With 3 objects against 2 states the check in the loop stops at i = 2,
// before reading past the end; with 2 objects against 3 states the last comparison fails.
bool ListIs(const FlatCatalogue& states) {
  size_t i = 0;
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next, ++i)
    if (i == states.size() || !(FlatStateOf(*p) == states[i])) return false;
  return i == states.size();
}

namespace {
FlatState FlatStateOf(const store::ObjectRecord& record) {
  store::SpaceObject object;
  store::RecordToObject(record, object);
  return FlatStateOf(object);
}
}  // namespace

bool ListIs(std::span<const store::ObjectRecord> records) {
  size_t i = 0;
  store::ObjectRecord mine;
  for (const store::SpaceObject* p = store::ListHead->Next; p; p = p->Next, ++i) {
    if (i == records.size()) return false;
    // Cleared for each object, so that no byte of the previous one can remain and make equal
    // records look different.
    mine.fill(0);
    store::ObjectToRecord(*p, mine);
    // Equal bytes are equal fields; differing bytes may differ only where the kind is blind.
    if (mine != records[i] && !(FlatStateOf(*p) == FlatStateOf(records[i]))) return false;
  }
  return i == records.size();
}

FlatCatalogue FlatStatesOf(std::span<const store::ObjectRecord> records) {
  FlatCatalogue states;
  states.reserve(records.size());
  for (const store::ObjectRecord& record : records) states.push_back(FlatStateOf(record));
  return states;
}

void KeepOnePerPosition(FlatCatalogue& states) {
  // The sort must be stable: objects at A, B, A become first A, second A, B, and the second A is
  // kept, the same choice StateOfList makes.
  std::stable_sort(states.begin(), states.end(), Before);
  // Of each run of one position the last (in list order) stays, moved to the run's place.
  size_t kept = 0;
  for (size_t i = 0; i < states.size(); ++i) {
    if (i + 1 < states.size() && SamePosition(states[i], states[i + 1])) continue;
    // kept never passes i, so no state is overwritten before it has been read.
    states[kept++] = states[i];
  }
  states.resize(kept);
}

// Walks both catalogues once, so each must be sorted by position with one state per position.
// Positions 1, 2 before and 2, 3 after give 1 deleted, 2 changed if its fields differ, and 3 new,
// in that order.
std::vector<Change> Differences(const FlatCatalogue& before, const FlatCatalogue& after) {
  std::vector<Change> changes;
  size_t b = 0, a = 0;
  while (b < before.size() || a < after.size()) {
    // The size checks come first, so neither catalogue is read past its end once it is used up.
    if (a == after.size() || (b < before.size() && Before(before[b], after[a]))) {
      changes.push_back({Unflattened(before[b++]), Outcome::Deleted});
    } else if (b == before.size() || Before(after[a], before[b])) {
      changes.push_back({Unflattened(after[a++]), Outcome::New});
    } else {
      if (!(before[b] == after[a])) changes.push_back({Unflattened(after[a]), Outcome::Changed});
      ++a;
      ++b;
    }
  }
  return changes;
}

// Needs the same sorted input as Differences and gives sorted output. Nothing is removed: a
// position only in before stays.
FlatCatalogue Overlaid(const FlatCatalogue& before, const FlatCatalogue& newer) {
  FlatCatalogue result;
  result.reserve(before.size() + newer.size());
  size_t b = 0, n = 0;
  while (b < before.size() || n < newer.size()) {
    if (n == newer.size() || (b < before.size() && Before(before[b], newer[n]))) {
      result.push_back(before[b++]);
    } else {
      // At a shared position the older state is skipped and the newer one takes its place.
      if (b < before.size() && SamePosition(before[b], newer[n])) ++b;
      result.push_back(newer[n++]);
    }
  }
  return result;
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
  // Puts the changes in the order of the flat version, whatever order the maps are walked in. A
  // position occurs at most once, so there are no ties to settle.
  std::sort(changes.begin(), changes.end(),
            [](const Change& a, const Change& b) { return Key(a.State) < Key(b.State); });
  return changes;
}

}  // namespace history
