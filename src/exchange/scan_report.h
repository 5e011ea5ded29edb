// The import of turn reports and the merge rule that both imports share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/coordinate_index.h"
#include "platform/dos.h"
#include "store/object_list.h"

namespace exchange {

// The key texts of a turn report, in code page 437; code 0 fills its slot and is never
// searched for.
inline constexpr int ReportKeyCount = 25;
extern const char* const ReportKeys[ReportKeyCount];
// The key code that marks the end of the report.
inline constexpr uint8_t ReportEnd = 255;

extern std::string ReportLine;  // the line last read, at most 255 characters
extern uint8_t ReportKeyCode;   // 0 no key, 1..24 the key found, 255 end of the report
// The ship's position from the last position line; objects at the ship are placed here.
extern int32_t ShipX, ShipY, ShipZ;

// Clears the screen, reads the report (an empty name reads standard input), echoes and
// merges every object it describes. Index, when given, is an index of the whole list that
// the caller keeps across several imports; otherwise one is built for this report.
void ImportScanReport(const std::string& fileName, CoordinateIndex* index = nullptr);
// The same for a report already opened with OpenImportFile, without clearing the screen;
// the file is closed at its end.
void ImportScanReport(platform::DosFile& file, CoordinateIndex* index = nullptr);
// The code of the first key, tried from 24 down to 1, that occurs in the line; 0 for none.
uint8_t FindReportKey(std::string_view line);
// Reads forward to the next key line of the open report.
void ReadKeyLine();
// Takes ShipX, ShipY, ShipZ from the position line in ReportLine.
void ParsePosition();

// What the merges did since the tally was last cleared: objects added, stored objects
// that changed (a sighting that became what was found there, a planetary system that got
// its name or counts), and stored objects that stayed as they were.
struct MergeTally {
  size_t New = 0;
  size_t Refined = 0;
  size_t Unchanged = 0;
};
extern MergeTally MergeCounts;

// Adds one object behind the head, or merges it into the object already stored at x/y/z.
// With an index the look-up goes through it, and a new object is entered into it. Every
// call counts in MergeCounts.
void AddObject(store::ObjectKind kind, int32_t x, int32_t y, int32_t z, uint8_t planetsOrStars,
               uint8_t moons, std::string_view name, CoordinateIndex* index = nullptr);

// A text file just opened that was saved as UTF-8 (valid, with characters beyond ASCII)
// is turned into code page 437 in place, its byte-order mark dropped; any other content
// is left byte for byte.
void ConvertUtf8Text(platform::DosFile& file);
// Opens a report or exchange file (an empty name: standard input) and reads it whole, as
// code page 437 (see ConvertUtf8Text). A file is read only once this way, so even a pipe
// can be looked at before it is imported.
void OpenImportFile(platform::DosFile& file, const std::string& fileName);

}  // namespace exchange
