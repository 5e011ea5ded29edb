// The jump and fuel calculator (being written).
#include "navigation/jump_calculator.h"

namespace navigation {

void CalculateJumps(store::SpaceObject) {}
int32_t RoundQuotient(double x) { return static_cast<int32_t>(x); }
double Fuel(double, double) { return 0; }

}  // namespace navigation
