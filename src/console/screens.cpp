// The statistics window, the info screen and the help viewer (being written).
#include "console/screens.h"

namespace console {

void ShowStatistics() {}
void ShowInfo() {}
void ShowHelp() {}
std::string VersionLine() { return "Sternkat Version 1.000 vom 29.Aug 1997"; }

}  // namespace console
