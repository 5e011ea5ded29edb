// The star map: 640x480 graphics projected onto the X-Z plane, with its side panel, keys,
// mouse centring, file name dialogue and saving as a PCX picture.
#pragma once

#include <cstdint>
#include <string>

#include "starmap/object_symbols.h"
#include "starmap/view.h"
#include "store/object_list.h"

namespace starmap {

// Map settings: set at start-up, kept from one opening of the map to the next.
extern bool MapWithPanel;  // square map with side panel, or wide map
extern bool FreeMouse;     // mouse motion moves the centre
extern std::string PcxBaseName;  // picture file name without ".pcx", at most 8 characters

// View state: set afresh at every opening.
extern int32_t MapCentreX, MapCentreY, MapCentreZ;
extern int32_t MapDX, MapDY, MapDZ;  // half-widths; 220 pixels stand for MapDX and MapDZ

// The view every opening starts from: centred on the reference point, the start widths,
// every kind shown, no names. ResetMapView sets the map's view state to it.
View OpeningView();
void ResetMapView();
// The view the map's settings and view state and the shared display flags give now.
View CurrentView();
// The picture's base name as the file name dialogue keeps it from a typed name (code page
// 437): no "/", at most 8 characters, "noname" for none.
std::string PictureBaseName(std::string typed);

// Opens the map on the list from Head and runs it until Esc; returns in text mode with
// bright backgrounds and LastKey 27.
void ShowStarMap(store::SpaceObject* head);

// One redraw of the map screen: clear, frame, centre cross, panel (panel mode), objects.
void DrawMap(const MapObjects& objects, const View& view);
// The same of the list from Head in the current view.
void DrawMap(const store::SpaceObject* head);

}  // namespace starmap
