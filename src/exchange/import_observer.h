// What an import tells whoever listens while it runs: the bytes of its file, each object it
// names with what the merge made of it, and the ship's positions in a report. The history
// beside the catalogue records imports through it; without a listener nothing is told.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/object_list.h"

namespace exchange {

// What one merge did to the catalogue.
enum class MergeOutcome : uint8_t { New, Refined, Unchanged };

struct ImportObserver {
  virtual ~ImportObserver() = default;
  // The file's bytes as they were read (before any change of encoding), in order.
  virtual void FileBytes(std::string_view bytes) = 0;
  // One object the file names: Stored is the catalogue's object at its position after the
  // merge.
  virtual void ObjectMerged(const store::SpaceObject& stored, MergeOutcome outcome) = 0;
  // A position line of a report.
  virtual void ShipPosition(int32_t x, int32_t y, int32_t z) = 0;
};

// The listener of the imports that run while it lives; the one before it comes back at
// its end.
class ObservedImport {
 public:
  explicit ObservedImport(ImportObserver& observer);
  ~ObservedImport();
  ObservedImport(const ObservedImport&) = delete;
  ObservedImport& operator=(const ObservedImport&) = delete;

 private:
  ImportObserver* previous_;
};

// The listener now, or none.
ImportObserver* CurrentImportObserver();

}  // namespace exchange
