// The star map (being written).
#include "starmap/map_view.h"

#include "console/toolkit.h"

namespace starmap {

bool MapWithPanel = true;
bool FreeMouse = false;
std::string PcxBaseName = "noname";

void ShowStarMap(store::SpaceObject*) { console::LastKey = 27; }

}  // namespace starmap
