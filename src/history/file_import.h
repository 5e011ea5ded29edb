// One file being imported, as the history records it: its name, size and SHA-256, each
// object it named with what the merge made of it, and for a report the ship's track.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/import_observer.h"
#include "history/sha256.h"
#include "store/object_list.h"

namespace history {

enum class FileKind : uint8_t { Report, Exchange };

// One object the file named: the stored object after the merge, and the merge's outcome.
// Small and fixed in size (the name kept by the FileImport, see NameOf), so that a file's
// many are one small block to fill and free.
struct Sighting {
  int32_t X = 0, Y = 0, Z = 0;
  int16_t PlanetsOrStars = 0;
  int16_t Moons = 0;
  store::ObjectKind Kind = 0;
  exchange::MergeOutcome Outcome = exchange::MergeOutcome::New;
  uint8_t NameLength = 0;
  uint32_t NameAt = 0;  // where the name (code page 437) begins in its FileImport's names
};

struct Position {
  int32_t X = 0, Y = 0, Z = 0;
  bool operator==(const Position&) const = default;
};

// Listens to one import (exchange::ObservedImport) and keeps what it told. Made while the
// session knows that its history cannot be kept (see Recording), it only counts: no digest,
// no sightings, no track.
class FileImport final : public exchange::ImportObserver {
 public:
  FileImport(std::string fileName, FileKind kind);

  void FileBytes(std::string_view bytes) override;
  void ObjectMerged(const store::SpaceObject& stored, exchange::MergeOutcome outcome) override;
  void ShipPosition(int32_t x, int32_t y, int32_t z) override;

  std::string FileName;  // as given on the command line or found, in the file system's bytes
  FileKind Kind;
  uint64_t Size = 0;
  bool Read = false;           // whether the file was read at all
  std::string Digest() const;  // SHA-256 of the bytes read, in hex
  // What the merges did, as the import's own tally counts them.
  int64_t New = 0, Refined = 0, Unchanged = 0;
  // The objects named, one per position in the order of their first mention, but for a
  // line that met the list's head (which is no object of the catalogue and never saved).
  // Each keeps the state its last mention left; its outcome is what the file as a whole
  // did to the object: new when its first mention added it, else refined when any mention
  // refined it, else unchanged. So a report that names the same few objects again and
  // again keeps a few sightings, however long it is.
  std::vector<Sighting> Sightings;
  // The ship's positions in the order the report gives them; a position repeated by the
  // next line (a section at the ship) counts once.
  std::vector<Position> Track;
  // The name of one of Sightings.
  std::string_view NameOf(const Sighting& s) const {
    return {names_.data() + s.NameAt, s.NameLength};
  }

 private:
  // The slot of the position in slots_: the one that holds its sighting, or the empty one
  // where it goes.
  uint32_t& SlotOf(int32_t x, int32_t y, int32_t z);
  void Grow();

  bool keeping_;
  Sha256 sha_;
  // Where each position's sighting is in Sightings, by open addressing: a slot holds the
  // sighting's index + 1, or 0 when empty; a power of two in size, at most half full.
  std::vector<uint32_t> slots_;
  // The names of the sightings, one after another; a sighting's newer name is added behind.
  std::string names_;
};

// The name kept for a report read from standard input.
inline constexpr const char* StandardInputName = "(Standardeingabe)";

// Runs Import, an import of the file of that name, so that the history records it with the
// session's save; hand edits made before it are set aside first. An import that ends the
// program on the way records nothing.
void RecordedImport(const std::string& fileName, FileKind kind,
                    const std::function<void()>& import);

}  // namespace history
