// What one import told, kept for the history.
#include "history/file_import.h"

#include "history/history.h"

namespace history {

FileImport::FileImport(std::string fileName, FileKind kind)
    : FileName(std::move(fileName)), Kind(kind) {}

void FileImport::FileBytes(std::string_view bytes) {
  Read = true;
  Size += bytes.size();
  sha_.Add(bytes);
}

void FileImport::ObjectMerged(const store::SpaceObject& stored, exchange::MergeOutcome outcome) {
  switch (outcome) {
    case exchange::MergeOutcome::New: ++New; break;
    case exchange::MergeOutcome::Refined: ++Refined; break;
    case exchange::MergeOutcome::Unchanged: ++Unchanged; break;
  }
  if (&stored == store::ListHead) return;
  Sighting& s = Sightings.emplace_back();
  s.X = stored.X;
  s.Y = stored.Y;
  s.Z = stored.Z;
  s.Kind = stored.Kind;
  if (stored.Kind == store::KindPS) {
    s.PlanetsOrStars = stored.PlanetsOrStars;
    s.Moons = stored.Moons;
    s.Name = stored.Name;
  } else if (stored.Kind == store::KindOP) {
    s.PlanetsOrStars = stored.PlanetsOrStars;
  }
  s.Outcome = outcome;
}

void FileImport::ShipPosition(int32_t x, int32_t y, int32_t z) {
  const Position here{x, y, z};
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
    exchange::ObservedImport listening(record);
    import();
  }
  ImportFinished(std::move(record));
}

std::string FileImport::Digest() const { return sha_.HexDigest(); }

}  // namespace history
