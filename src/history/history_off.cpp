// The history of a program built without SQLite: nothing is recorded, and the questions
// find no history.
#include "history/history.h"

namespace history {

bool Available() { return false; }
std::string DatabasePath() { return {}; }
void CatalogueLoaded(Start, bool, bool) {}
bool CatalogueSeenAsItIs() { return true; }
bool Recording() { return false; }
void ImportStarting() {}
void ImportFinished(FileImport&&) {}
void CatalogueSaved() {}
std::vector<std::string> TakeWarnings() { return {}; }
void EndSession() {}

std::string_view EventKindName(EventKind) { return ""; }
bool HistoryExists() { return false; }
std::vector<Event> Events() { return {}; }
std::vector<ObjectEntry> ObjectHistory(int32_t, int32_t, int32_t) { return {}; }
std::vector<TrackPoint> Track() { return {}; }
std::optional<int64_t> LastImportEvent() { return std::nullopt; }
std::vector<exchange::Coordinates> FirstSeenSince(int64_t) { return {}; }
std::vector<PositionSummary> Summaries() { return {}; }

}  // namespace history
