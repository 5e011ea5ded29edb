// The objects on the star map: one small symbol per kind, the labels of planetary systems,
// and the projection of the list onto the X-Z plane around the map's centre.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/object_list.h"

namespace starmap {

// Each routine draws around the centre (X, Y) in pixels and leaves white selected, except
// DrawStarSystem, which sets pixels without changing the selected colour.
void DrawPlanetSystem(int x, int y, std::string_view name, uint8_t planets, uint8_t moons);
void DrawStarSystem(int x, int y, uint8_t stars);
void DrawBlackHole(int x, int y);
void DrawSupernova(int x, int y);
void DrawNeutronStar(int x, int y);
void DrawGasCloud(int x, int y);
void DrawUnknownMass(int x, int y);
void DrawUnknownStar(int x, int y);
void DrawMegaBlackHole(int x, int y);

// Draws every visible object from Head on, projected so that (CentreX, CentreZ) lies at
// the origin (X0, Y0) and MapDX/MapDZ units make 220 pixels. In panel mode only objects
// strictly inside the window around the centre are drawn.
void DrawObjects(const store::SpaceObject* head, int x0, int y0, int32_t centreX,
                 int32_t centreZ, int32_t mapDX, int32_t mapDZ, bool withPanel);

}  // namespace starmap
