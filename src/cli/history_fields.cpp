// The history's columns and times.
#include "cli/history_fields.h"

#include <iostream>

namespace cli {

std::string ShownTime(const std::string& utc) {
  // 2026-12-26T07:30:15Z
  if (utc.size() < 19) return utc;
  return utc.substr(8, 2) + "." + utc.substr(5, 2) + "." + utc.substr(0, 4) + " " +
         utc.substr(11, 8);
}

std::optional<history::ObjectSummary> SummaryOf(const SummaryMap& summaries,
                                                const store::SpaceObject& object) {
  auto found = summaries.find({object.X, object.Y, object.Z});
  if (found == summaries.end()) return std::nullopt;
  return found->second;
}

SummaryMap SummariesForList() {
  SummaryMap summaries = history::Summaries();
  ReportHistoryWarnings();
  return summaries;
}

void ReportHistoryWarnings() {
  for (const std::string& line : history::TakeWarnings())
    std::cerr << "sternkat: Hinweis: " << line << "\n";
}

}  // namespace cli
