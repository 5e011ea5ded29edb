// The import of turn reports (being written).
#include "exchange/scan_report.h"

namespace exchange {

void ImportScanReport(const std::string&) {}
void AddObject(store::ObjectKind, int32_t, int32_t, int32_t, uint8_t, uint8_t, std::string_view) {}

}  // namespace exchange
