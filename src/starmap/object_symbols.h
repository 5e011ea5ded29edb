// The objects on the star map: one small symbol per kind, the labels of planetary systems,
// and the projection of the list onto the X-Z plane around the map's centre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "starmap/view.h"
#include "store/object_list.h"

namespace starmap {

// Each routine draws around the centre (X, Y) in pixels and leaves white selected, except
// DrawStarSystem, which sets pixels without changing the selected colour.
// A planetary system's labels (its name below, its counts above) are drawn when Labelled;
// the form without it labels while ShowNames is set.
void DrawPlanetSystem(int x, int y, std::string_view name, uint8_t planets, uint8_t moons,
                      bool labelled);
void DrawPlanetSystem(int x, int y, std::string_view name, uint8_t planets, uint8_t moons);
void DrawStarSystem(int x, int y, uint8_t stars);
void DrawBlackHole(int x, int y);
void DrawSupernova(int x, int y);
void DrawNeutronStar(int x, int y);
void DrawGasCloud(int x, int y);
void DrawUnknownMass(int x, int y);
void DrawUnknownStar(int x, int y);
void DrawMegaBlackHole(int x, int y);

// How a map drawn from an index shares its work among threads: how many in all (1: the
// drawing's own only), and from how many objects in reach of the screen on (fewer are
// drawn faster by one).
struct Parallelism {
  unsigned Threads = DrawingThreads();
  size_t From = 32768;
  // The threads a crowded map uses: as many as the machine runs at once, at most 8.
  static unsigned DrawingThreads();
};
// The threads and the buffers of drawing in parallel.
struct ParallelDrawing;

// The objects a drawing of the map goes through, in list order. Made from a list as it
// is, they are the list itself, walked at every drawing (a picture is drawn once). Made
// indexed, they are a flat copy of what drawing reads, with an order by X as well, so that
// a map drawn again at every key looks only at the objects in reach of the screen; the
// list must then stay as it is while they are used (the map on the screen changes no
// object). An index keeps threads for drawing a crowded map for as long as it lives; one
// index is drawn by one thread at a time.
struct MapObjects {
  MapObjects();
  MapObjects(MapObjects&&) noexcept;
  MapObjects& operator=(MapObjects&&) noexcept;
  ~MapObjects();

  struct Entry {
    int32_t X = 0, Z = 0;
    uint32_t Position = 0;  // in the list, from the head's 0: the object in Objects
    store::ObjectKind Kind = 0;
    int8_t Symbol = -1;  // which symbol its kind and stars give; -1: none
  };
  const store::SpaceObject* Head = nullptr;
  bool Indexed = false;
  // Indexed: every object that has a symbol, in list order, and every object.
  std::vector<Entry> Entries;
  std::vector<const store::SpaceObject*> Objects;
  size_t LongestName = 0;  // indexed: in characters, of the planetary systems
  // Indexed: X (as an unsigned key in the order of the signed values) in the upper 32 bits,
  // the entry's place in Entries in the lower ones, sorted.
  std::vector<uint64_t> ByX;
  // Indexed with more than one thread and at least Parallelism's From entries.
  std::unique_ptr<ParallelDrawing> Parallel;
  size_t ParallelFrom = 0;
};
MapObjects ListObjects(const store::SpaceObject* head);
MapObjects IndexObjects(const store::SpaceObject* head, const Parallelism& parallelism = {});

// Draws every object the view shows, projected so that the view's centre lies at the
// origin (X0, Y0) and DX/DZ units make 220 pixels. In panel mode only objects strictly
// inside the window around the centre are drawn.
void DrawObjects(const MapObjects& objects, const View& view, int x0, int y0);
// The same from Head on, for the view of that centre, half-widths and mode with the
// kinds and names that KindVisible and ShowNames give.
void DrawObjects(const store::SpaceObject* head, int x0, int y0, int32_t centreX,
                 int32_t centreZ, int32_t mapDX, int32_t mapDZ, bool withPanel);

}  // namespace starmap
