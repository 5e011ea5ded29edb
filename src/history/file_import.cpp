// What one import told, kept for the history.
#include "history/file_import.h"

#include <algorithm>

#include "history/history.h"

namespace history {

namespace {

// Collects what one import reports into a record for the history. RecordedImport lets the record
// listen while the import runs, then hands it over by move. Sightings keeps one entry per position
// in order of first report, and slots_ is an open-addressing index into it: 0 is free, n means
// Sightings[n - 1].
uint32_t PositionHash(int32_t x, int32_t y, int32_t z) {
  uint64_t h = static_cast<uint32_t>(x) * 0x9E3779B97F4A7C15ULL;
  h ^= static_cast<uint32_t>(y) * 0xC2B2AE3D27D4EB4FULL;
  h ^= static_cast<uint32_t>(z) * 0x165667B19E3779F9ULL;
  // Products carry upwards, so the high half mixes more coordinate bits than the low one, which
  // the mask would otherwise pick.
  return static_cast<uint32_t>(h >> 32);
}

}  // namespace

FileImport::FileImport(std::string fileName, FileKind kind)
    : FileName(std::move(fileName)), Kind(kind), keeping_(Recording()) {}

void FileImport::FileBytes(std::string_view bytes) {
  Read = true;
  Size += bytes.size();
  if (keeping_) sha_.Add(bytes);
}

// Probes linearly to the position's slot or the first free one. The size must be a power of two
// for the mask, and a free slot must exist or the loop never ends.
uint32_t& FileImport::SlotOf(int32_t x, int32_t y, int32_t z) {
  const size_t mask = slots_.size() - 1;
  for (size_t at = PositionHash(x, y, z) & mask;; at = (at + 1) & mask) {
    uint32_t& slot = slots_[at];
    if (slot == 0) return slot;
    const Sighting& s = Sightings[slot - 1];
    if (s.X == x && s.Y == y && s.Z == z) return slot;
  }
}

void FileImport::Grow() {
  // A report names some two hundred objects: room for them from the start.
  std::vector<uint32_t> old(std::max<size_t>(512, slots_.size() * 2), 0);
  old.swap(slots_);
  for (uint32_t index : old)
    if (index) {
      const Sighting& s = Sightings[index - 1];
      SlotOf(s.X, s.Y, s.Z) = index;
    }
}

void FileImport::ObjectMerged(const store::SpaceObject& stored, exchange::MergeOutcome outcome) {
  switch (outcome) {
    case exchange::MergeOutcome::New: ++New; break;
    case exchange::MergeOutcome::Refined: ++Refined; break;
    case exchange::MergeOutcome::Unchanged: ++Unchanged; break;
  }
  // The totals above count even when no sightings are kept.
  if (&stored == store::ListHead || !keeping_) return;
  // Keeps the table at most half full; growing after SlotOf would leave the reference dangling.
  if ((Sightings.size() + 1) * 2 > slots_.size()) Grow();
  uint32_t& slot = SlotOf(stored.X, stored.Y, stored.Z);
  if (slot == 0) {
    Sighting& added = Sightings.emplace_back();
    added.X = stored.X;
    added.Y = stored.Y;
    added.Z = stored.Z;
    added.Outcome = outcome;
    slot = static_cast<uint32_t>(Sightings.size());
  } else if (Sightings[slot - 1].Outcome == exchange::MergeOutcome::Unchanged) {
    Sightings[slot - 1].Outcome = outcome;
  }
  Sighting& s = Sightings[slot - 1];
  s.Kind = stored.Kind;
  const store::KindFields fields = store::FieldsOfKind(stored.Kind);
  s.PlanetsOrStars = fields.Count() ? stored.PlanetsOrStars : int16_t{0};
  s.Moons = fields.Moons ? stored.Moons : int16_t{0};
  if (!fields.Name) {
    s.NameLength = 0;
  } else if (NameOf(s) != stored.Name) {
    const size_t length = std::min(stored.Name.size(), store::MaxNameLength);
    s.NameAt = static_cast<uint32_t>(names_.size());
    s.NameLength = static_cast<uint8_t>(length);
    names_.append(stored.Name, 0, length);
  }
}

void FileImport::ShipPosition(int32_t x, int32_t y, int32_t z) {
  if (!keeping_) return;
  const Position here{x, y, z};
  // Drops only consecutive repeats: A, A, B, A becomes A, B, A.
  if (Track.empty() || Track.back() != here) Track.push_back(here);
}

void RecordedImport(const std::string& fileName, FileKind kind,
                    const std::function<void()>& import) {
  if (!Available()) {
    import();
    return;
  }
  ImportStarting();
  FileImport record(fileName, kind);
  {
    // The scope ends the listening before record is moved from.
    exchange::ObservedImport listening(record);
    import();
  }
  ImportFinished(std::move(record));
}

std::string FileImport::Digest() const { return sha_.HexDigest(); }

}  // namespace history
