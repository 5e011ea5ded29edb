// The star map: 640x480 graphics projected onto the X-Z plane.
#pragma once

#include <string>

#include "store/object_list.h"

namespace starmap {

extern bool MapWithPanel;
extern bool FreeMouse;
extern std::string PcxBaseName;

void ShowStarMap(store::SpaceObject* head);

}  // namespace starmap
