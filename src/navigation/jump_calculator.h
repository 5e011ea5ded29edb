// The jump and fuel calculator.
#pragma once

#include <cstdint>

#include "store/object_list.h"

namespace navigation {

void CalculateJumps(const store::SpaceObject& target);
// Whole 64-bit result: a quotient of a 64-bit coordinate difference may exceed 32 bits.
int64_t RoundQuotient(double x);
double Fuel(double length, double size);

}  // namespace navigation
