// The object browser: the main screen and the loop in which all interaction takes place.
#pragma once

#include "store/object_list.h"

namespace console {

void BrowseObjects(store::SpaceObject* start);
void DrawHeaderAndLegend();
void DrawObjectRow(const store::SpaceObject& object, int row);
void ClearListArea();

}  // namespace console
