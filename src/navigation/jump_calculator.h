// The jump and fuel calculator.
#pragma once

#include <cstdint>

#include "store/object_list.h"

namespace navigation {

void CalculateJumps(store::SpaceObject target);
int32_t RoundQuotient(double x);
double Fuel(double length, double size);

}  // namespace navigation
