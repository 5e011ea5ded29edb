// The import of turn reports: the key lines of a report, and the import that turns its
// sections into objects merged into the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/coordinate_index.h"
#include "exchange/import_text.h"
#include "exchange/merge.h"
#include "platform/dos.h"
#include "store/object_list.h"

namespace exchange {

// The key texts of a turn report, in code page 437; code 0 fills its slot and is never
// searched for.
inline constexpr int ReportKeyCount = 25;
extern const char* const ReportKeys[ReportKeyCount];
// The key code that marks the end of the report.
inline constexpr uint8_t ReportEnd = 255;

// Clears the screen, reads the report (an empty name reads standard input), echoes and
// merges every object it describes. Each report starts with the ship at 0/0/0, whatever
// was read before.
MergeTally ImportScanReport(const std::string& fileName, const ImportOptions& options = {});
// The same for a report already opened with OpenImportFile, without clearing the screen;
// the file is closed at its end.
MergeTally ImportScanReport(ImportFile& file, const ImportOptions& options = {});
// The code of the first key, tried from 24 down to 1, that occurs in the line; 0 for none.
uint8_t FindReportKey(std::string_view line);
// The ship's position from a position line, key included: three numbers split at "/".
Coordinates ParsePosition(std::string_view line);

}  // namespace exchange
