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
  const auto [at, first] = sightingAt_.try_emplace(
      exchange::Coordinates{stored.X, stored.Y, stored.Z}, Sightings.size());
  if (first) {
    Sightings.emplace_back().Outcome = outcome;
  } else if (Sightings[at->second].Outcome == exchange::MergeOutcome::Unchanged) {
    Sightings[at->second].Outcome = outcome;
  }
  Sighting& s = Sightings[at->second];
  const exchange::MergeOutcome soFar = s.Outcome;
  s = Sighting();
  s.Outcome = soFar;
  s.X = stored.X;
  s.Y = stored.Y;
  s.Z = stored.Z;
  s.Kind = stored.Kind;
  const store::KindFields fields = store::FieldsOfKind(stored.Kind);
  if (fields.Count()) s.PlanetsOrStars = stored.PlanetsOrStars;
  if (fields.Moons) s.Moons = stored.Moons;
  if (fields.Name) s.Name = stored.Name;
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
