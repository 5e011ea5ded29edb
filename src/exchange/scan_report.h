// The import of turn reports and the merge rule that both imports share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/object_list.h"

namespace exchange {

void ImportScanReport(const std::string& fileName);
void AddObject(store::ObjectKind kind, int32_t x, int32_t y, int32_t z, uint8_t planetsOrStars,
               uint8_t moons, std::string_view name);

}  // namespace exchange
