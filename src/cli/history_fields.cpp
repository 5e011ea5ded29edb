// The history's columns and times.
#include "cli/history_fields.h"

#include <algorithm>
#include <iostream>
#include <tuple>

namespace cli {

// Cuts at fixed places: day at 8, month at 5, year at 0, time at 11. The last cut ends at 19, so
// anything shorter is returned unchanged. The time stays UTC.
std::string ShownTime(const std::string& utc) {
  // 2026-12-26T07:30:15Z
  if (utc.size() < 19) return utc;
  return utc.substr(8, 2) + "." + utc.substr(5, 2) + "." + utc.substr(0, 4) + " " +
         utc.substr(11, 8);
}

// The result points into summaries.Seen, so it is valid only while that map lives unchanged.
const history::ObjectSummary* SummaryOf(const SummaryMap& summaries,
                                        const store::SpaceObject& object) {
  const auto key = std::tie(object.X, object.Y, object.Z);
  const auto found = std::lower_bound(
      summaries.At.begin(), summaries.At.end(), key,
      [](const exchange::Coordinates& c, const auto& at) { return std::tie(c.X, c.Y, c.Z) < at; });
  if (found == summaries.At.end() || std::tie(found->X, found->Y, found->Z) != key) return nullptr;
  return &summaries.Seen[static_cast<size_t>(found - summaries.At.begin())];
}

// At and Seen are filled in step, since SummaryOf uses one index for both. Nothing is sorted here:
// its search depends on the order history::Summaries delivers.
SummaryMap SummariesForList() {
  std::vector<history::PositionSummary> all = history::Summaries();
  ReportHistoryWarnings();
  SummaryMap summaries;
  summaries.At.reserve(all.size());
  summaries.Seen.reserve(all.size());
  for (history::PositionSummary& s : all) {
    summaries.At.push_back(s.At);
    summaries.Seen.push_back(std::move(s.Seen));
  }
  return summaries;
}

void ReportHistoryWarnings() {
  for (const std::string& line : history::TakeWarnings())
    std::cerr << "sternkat: Hinweis: " << line << "\n";
}

}  // namespace cli
