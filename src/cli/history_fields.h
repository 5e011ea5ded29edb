// The history's columns for --liste and --export, and its times as the program shows them.
#pragma once

#include <string>
#include <vector>

#include "history/history.h"
#include "store/object_list.h"

namespace cli {

// The history's summaries by position: the positions in the order of their coordinates,
// searched by halves, and beside them their summaries.
struct SummaryMap {
  std::vector<exchange::Coordinates> At;
  std::vector<history::ObjectSummary> Seen;
};

// A stored UTC time (2026-12-26T07:30:15Z) as "26.12.2026 07:30:15".
std::string ShownTime(const std::string& utc);

// The first and last sighting of the object at its position and the source of the last;
// none for an object the history has not seen.
const history::ObjectSummary* SummaryOf(const SummaryMap& summaries,
                                        const store::SpaceObject& object);

// The summaries for --verlauf, with the history's warnings on standard error.
SummaryMap SummariesForList();

// Writes the history's warnings to standard error, one line each.
void ReportHistoryWarnings();

}  // namespace cli
