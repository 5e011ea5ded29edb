// The sightings as the history keeps them: packed, many to a row. The sightings of one save
// form a pack, sorted by position and cut into blocks of a few hundred; each block is one
// row of pack_blocks, its sightings one JSON array (so that the view `sightings` can show
// them with SQLite's own JSON functions), with the first and last position of the block in
// columns of their own, indexed, so that one object's sightings are found by one index
// seek per pack. Packs of a like size are merged into one from time to time (size-tiered),
// so that a history of years is a handful of packs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "history/catalogue_state.h"
#include "history/file_import.h"
#include "platform/dos.h"

namespace history {

class Database;

// One sighting as stored: the object as the event left it, with what the event did to it,
// and the order things happened across the whole history.
struct StoredSighting {
  int64_t Order = 0;
  int64_t Event = 0;
  ObjectState State;
  Outcome What = Outcome::New;
};

// Sightings to a block; a block of a few kilobytes is read whole for a question.
inline constexpr size_t SightingsPerBlock = 256;
// Packs of one size tier merged into one as soon as there are this many.
inline constexpr size_t PacksPerTier = 4;

// The JSON text of one sighting: [order, event, x, y, z, kind, outcome], and for a
// planetary system then planets, moons and the name (UTF-8), for an open star cluster the
// stars. Kind and outcome are their numbers (store::KindCodes, Outcome).
void AppendSightingJson(std::string& out, int64_t order, int64_t event, const ObjectState& state,
                        Outcome what);
// The sightings of a block's JSON array, appended to Out; throws DatabaseError (corrupt)
// where the text is not what AppendSightingJson writes.
void ParseBlock(std::string_view body, std::vector<StoredSighting>& out);

// The tier of a pack of this many sightings.
int TierOf(int64_t sightings);

// The order the next sighting gets: one past the newest.
int64_t NextOrder(Database& db);

// An array of plain records in memory backed by huge pages where the system offers them:
// a save's many thousand sightings would otherwise cost a page fault every 4 KiB.
template <typename T>
class LargeArray {
 public:
  LargeArray() = default;
  explicit LargeArray(size_t size) { Resize(size); }
  ~LargeArray() { std::free(data_); }
  LargeArray(LargeArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  LargeArray& operator=(LargeArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;

  void Reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    T* grown = static_cast<T*>(platform::AllocateLarge(capacity * sizeof(T)));
    if (!grown) throw std::bad_alloc();
    if (size_) std::memcpy(static_cast<void*>(grown), data_, size_ * sizeof(T));
    std::free(data_);
    data_ = grown;
    capacity_ = capacity;
  }
  void Resize(size_t size) {
    Reserve(size);
    size_ = size;
  }
  void PushBack(const T& value) {
    if (size_ == capacity_) Reserve(std::max<size_t>(1024, capacity_ * 2));
    data_[size_++] = value;
  }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 private:
  static_assert(std::is_trivially_copyable_v<T>);
  T* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

// A pack being made: the sightings are told in the order they happened; Write sorts them
// by position (a radix sort of the positions where they fit in 64 bits, as they do in any
// real catalogue), puts the blocks into their JSON text on a few threads at once, and
// writes them. A name is kept as a view: what holds it must outlive Write.
class NewPack {
 public:
  void Add(int64_t order, int64_t event, const ObjectState& state, Outcome what);
  // The same for an import's sighting, without an ObjectState made for it.
  void Add(int64_t order, int64_t event, const Sighting& sighting, std::string_view name,
           Outcome what);
  // Room for Count sightings, each then given by Set (from several threads at once, each
  // sighting once), in place of Add.
  void Resize(size_t count) { records_.Resize(count); }
  void Set(size_t at, int64_t order, int64_t event, const ObjectState& state, Outcome what);
  void Set(size_t at, int64_t order, int64_t event, const Sighting& sighting, std::string_view name,
           Outcome what);
  bool Empty() const { return records_.Empty(); }
  // Room for this many sightings in all.
  void Reserve(size_t sightings) { records_.Reserve(sightings); }
  // Writes the pack, then merges the tiers that have become full.
  void Write(Database& db);
  // Writes the pack alone.
  void WriteAlone(Database& db);

 private:
  struct Record {
    int64_t Order, Event;
    int32_t X, Y, Z;
    int16_t PlanetsOrStars, Moons;
    store::ObjectKind Kind;
    Outcome What;
    std::string_view Name;  // code page 437
  };
  // The sightings' indexes in the order of their positions, each position's in the order
  // they happened.
  LargeArray<uint32_t> SortedByPosition() const;

  LargeArray<Record> records_;
};

// Writes the sightings (their Order set) as one new pack, then merges the tiers that have
// become full.
void WritePack(Database& db, std::vector<StoredSighting> sightings);
// Every sighting at the position, oldest first.
std::vector<StoredSighting> SightingsAt(Database& db, int32_t x, int32_t y, int32_t z);
// Every sighting of the history, in no particular order.
std::vector<StoredSighting> AllSightings(Database& db);

// What the questions over the whole history need of a sighting.
struct SightingBrief {
  int32_t X = 0, Y = 0, Z = 0;
  Outcome What = Outcome::New;
  int64_t Order = 0;
  int64_t Event = 0;
};
// Every sighting of the history, sorted by position (within a position in no particular
// order): each pack is read in the order of its blocks, and the packs' runs are merged.
std::vector<SightingBrief> BriefsByPosition(Database& db);

// Whether SQLite here has its JSON functions, which the view needs.
bool HasJsonFunctions(Database& db);

}  // namespace history
