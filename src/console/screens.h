// The statistics window, the info screen and the help viewer.
#pragma once

#include <string>

namespace console {

void ShowStatistics();
void ShowInfo();
void ShowHelp();
// "Sternkat Version 1.000 vom 29.Aug 1997     Programm von ..."
std::string VersionLine();

}  // namespace console
