// The symbols of the nine object kinds, the labels of planetary systems, and DrawObjects,
// which projects the list onto the map.
#include "starmap/object_symbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/graphics_view.h"
#include "platform/vga.h"
#include "platform/wrapping.h"
#include "starmap/worker_pool.h"
#include "toolkit/toolkit.h"

namespace starmap {

namespace {
using enum platform::Color;
using platform::WrappingAdd;
using platform::WrappingSubtract;

void Diamond(int x, int y, int r) {
  platform::Line(x, y + r, x + r, y);
  platform::Line(x + r, y, x, y - r);
  platform::Line(x, y - r, x - r, y);
  platform::Line(x - r, y, x, y + r);
}

// Pixels around a symbol's centre that its shape can reach (the MH's outer diamond).
constexpr int SymbolReach = 5;
// Rows that the labels of a planetary system reach above and below its centre.
constexpr int LabelAbove = 12;
constexpr int LabelBelow = 6 + 14;

// Whether a drawing reaching Reach pixels left and right of column X, or Up and Down
// pixels around row Y, can land on the screen.
bool ReachesColumns(int64_t x, int64_t reach) {
  return x + reach >= 0 && x - reach < platform::GraphicsWidth;
}
bool ReachesRows(int64_t y, int64_t up, int64_t down) {
  return y + down >= 0 && y - up < platform::GraphicsHeight;
}

// One projected coordinate: Origin + trunc(Delta / Half x 220) off Origin in the
// direction Sign, or false when it does not fit 32 bits.
bool Project(int32_t origin, int32_t delta, int32_t half, int sign, int64_t& out) {
  double offset = std::trunc(static_cast<double>(delta) / half * 220.0);
  if (!(std::fabs(offset) < 2147483648.0)) return false;
  int64_t value = origin + sign * static_cast<int64_t>(offset);
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = value;
  return true;
}
enum StampKind {
  StampPS,
  StampOP1,
  StampOP2,
  StampOP3,
  StampOP4,
  StampBH,
  StampSN,
  StampNE,
  StampGS,
  StampUM,
  StampUS,
  StampMH,
  StampCount
};

// Each symbol as a stamp of its pixels, so that a million of them are copied instead of
// drawn line by line; a recorder that wants the strokes still gets them drawn.
const std::array<platform::Stamp, StampCount>& Stamps() {
  using platform::SymbolKind;
  static const std::array<platform::Stamp, StampCount> stamps = {{
      {SymbolKind::PlanetSystem, 0, White,
       [](int x, int y) { DrawPlanetSystem(x, y, "", 0, 0, false); }},
      {SymbolKind::StarSystem, 1, LightBlue, [](int x, int y) { DrawStarSystem(x, y, 1); }},
      {SymbolKind::StarSystem, 2, LightBlue, [](int x, int y) { DrawStarSystem(x, y, 2); }},
      {SymbolKind::StarSystem, 3, LightBlue, [](int x, int y) { DrawStarSystem(x, y, 3); }},
      {SymbolKind::StarSystem, 4, LightBlue, [](int x, int y) { DrawStarSystem(x, y, 4); }},
      {SymbolKind::BlackHole, 0, LightGreen, DrawBlackHole},
      {SymbolKind::Supernova, 0, LightGreen, DrawSupernova},
      {SymbolKind::NeutronStar, 0, LightGreen, DrawNeutronStar},
      {SymbolKind::GasCloud, 0, LightGreen, DrawGasCloud},
      {SymbolKind::UnknownMass, 0, Yellow, DrawUnknownMass},
      {SymbolKind::UnknownStar, 0, Yellow, DrawUnknownStar},
      {SymbolKind::MegaBlackHole, 0, LightRed, DrawMegaBlackHole},
  }};
  return stamps;
}

// The stamp of an object's symbol, or -1 for none (a star system of 0 or more than 4
// stars, a stored kind outside 0..8).
int StampOf(store::ObjectKind kind, uint8_t stars) {
  switch (kind) {
    case store::KindPS: return StampPS;
    case store::KindOP: return stars >= 1 && stars <= 4 ? StampOP1 + stars - 1 : -1;
    case store::KindBH: return StampBH;
    case store::KindSN: return StampSN;
    case store::KindNE: return StampNE;
    case store::KindGS: return StampGS;
    case store::KindUM: return StampUM;
    case store::KindUS: return StampUS;
    case store::KindMH: return StampMH;
    default: return -1;
  }
}

// The label above a planetary system: "planets,moons".
std::string CountsLabel(uint8_t planets, uint8_t moons) {
  return console::IntToStr(planets) + "," + console::IntToStr(moons);
}
}  // namespace

void DrawPlanetSystem(int x, int y, std::string_view name, uint8_t planets, uint8_t moons,
                      bool labelled) {
  platform::SetColor(White);
  const std::string counts = CountsLabel(planets, moons);
  {
    platform::SymbolDrawing symbol(platform::SymbolKind::PlanetSystem, 0, x, y, White);
    platform::Circle(x, y, 3);
  }
  if (labelled) {
    platform::OutTextXY(x - platform::TextWidth(name) / 2, y + 6, name);
    platform::OutTextXY(x - platform::TextWidth(counts) / 2, y - 12, counts);
  }
}

void DrawPlanetSystem(int x, int y, std::string_view name, uint8_t planets, uint8_t moons) {
  DrawPlanetSystem(x, y, name, planets, moons, store::ShowNames);
}

void DrawStarSystem(int x, int y, uint8_t stars) {
  if (stars < 1 || stars > 4) return;  // no symbol for other numbers of stars
  platform::SymbolDrawing symbol(platform::SymbolKind::StarSystem, stars, x, y, LightBlue);
  switch (stars) {
    case 1:
      platform::PutPixel(x, y, LightBlue);
      break;
    case 2:
      platform::PutPixel(x + 1, y + 1, LightBlue);
      platform::PutPixel(x - 1, y - 1, LightBlue);
      break;
    case 3:
      platform::PutPixel(x - 1, y + 1, LightBlue);
      platform::PutPixel(x - 1, y - 1, LightBlue);
      platform::PutPixel(x + 1, y, LightBlue);
      break;
    case 4:
      platform::PutPixel(x + 2, y, LightBlue);
      platform::PutPixel(x - 2, y, LightBlue);
      platform::PutPixel(x, y + 2, LightBlue);
      platform::PutPixel(x, y - 2, LightBlue);
      break;
    default:
      break;  // no symbol for other numbers of stars
  }
}

void DrawBlackHole(int x, int y) {
  platform::SymbolDrawing symbol(platform::SymbolKind::BlackHole, 0, x, y, LightGreen);
  platform::SetColor(LightGreen);
  platform::Line(x + 2, y + 1, x, y - 4);
  platform::Line(x - 2, y + 1, x, y - 4);
  platform::Line(x - 3, y + 2, x + 3, y + 2);
  platform::SetColor(White);
}

void DrawSupernova(int x, int y) {
  platform::SymbolDrawing symbol(platform::SymbolKind::Supernova, 0, x, y, LightGreen);
  platform::SetColor(LightGreen);
  platform::Circle(x, y, 4);
  platform::Circle(x, y, 1);
  platform::SetColor(White);
}

void DrawNeutronStar(int x, int y) {
  platform::SymbolDrawing symbol(platform::SymbolKind::NeutronStar, 0, x, y, LightGreen);
  platform::SetColor(LightGreen);
  platform::Circle(x, y, 2);
  platform::Line(x, y + 2, x, y + 5);
  platform::Line(x, y - 2, x, y - 5);
  platform::SetColor(White);
}

void DrawGasCloud(int x, int y) {
  platform::SymbolDrawing symbol(platform::SymbolKind::GasCloud, 0, x, y, LightGreen);
  platform::SetColor(LightGreen);
  platform::Rectangle(x - 3, y - 3, x + 3, y + 3);
  platform::SetColor(White);
}

void DrawUnknownMass(int x, int y) {
  platform::SymbolDrawing symbol(platform::SymbolKind::UnknownMass, 0, x, y, Yellow);
  platform::SetColor(Yellow);
  platform::Line(x + 2, y + 2, x - 2, y - 2);
  platform::Line(x - 2, y + 2, x + 2, y - 2);
  platform::SetColor(White);
}

void DrawUnknownStar(int x, int y) {
  platform::SymbolDrawing symbol(platform::SymbolKind::UnknownStar, 0, x, y, Yellow);
  platform::SetColor(Yellow);
  platform::Line(x + 2, y, x - 2, y);
  platform::Line(x, y + 2, x, y - 2);
  platform::SetColor(White);
}

void DrawMegaBlackHole(int x, int y) {
  platform::SymbolDrawing symbol(platform::SymbolKind::MegaBlackHole, 0, x, y, LightRed);
  platform::SetColor(LightRed);
  Diamond(x, y, 2);
  Diamond(x, y, 5);
  platform::SetColor(White);
}

namespace {

// What one drawing of the objects works with: the view, its origin and window, and
// whether a symbol left white selected.
// One axis of the projection: Origin + trunc(Delta / Half x 220) in the direction Sign,
// worked out once for every Delta within three half-widths (beyond them the screen ends),
// so that a crowded map looks its objects' positions up instead of dividing twice each.
class AxisProjection {
 public:
  AxisProjection(int32_t origin, int32_t half, int sign)
      : origin_(origin), half_(half), sign_(sign) {
    constexpr int32_t LargestTabled = 10922;  // 6 x 10922 + 1 deltas fit 65536 entries
    if (half <= 0 || half > LargestTabled) return;
    low_ = -3 * half;
    table_.resize(6 * static_cast<size_t>(half) + 1);
    for (int32_t d = low_; d <= -low_; ++d) {
      int64_t value = 0;
      Project(origin, d, half, sign, value);  // fits 16 bits: at most 660 pixels off the origin
      table_[static_cast<size_t>(d - low_)] = static_cast<int16_t>(value);
    }
  }
  // The projected coordinate, or false when it does not fit 32 bits.
  bool operator()(int32_t delta, int64_t& out) const {
    const uint32_t i = static_cast<uint32_t>(delta) - static_cast<uint32_t>(low_);
    if (i < table_.size()) {
      out = table_[i];
      return true;
    }
    return Project(origin_, delta, half_, sign_, out);
  }

 private:
  int32_t origin_, half_;
  int sign_;
  int32_t low_ = 0;
  std::vector<int16_t> table_;  // small, as it is looked up at random
};

struct ObjectDrawing {
  ObjectDrawing(const View& v, int originX, int originY)
      : view(v),
        left(WrappingSubtract(v.CentreX, v.DX)),
        right(WrappingAdd(v.CentreX, v.DX)),
        bottom(WrappingSubtract(v.CentreZ, v.DZ)),
        top(WrappingAdd(v.CentreZ, v.DZ)),
        projectX(originX, v.DX, 1),
        projectZ(originY, v.DZ, -1),
        stamps(Stamps()) {}
  // Draws the entry's object through Sink: a symbol with Stamp(stamp, x, y), a labelled
  // planetary system with Label(object, x, y). Sets White when the drawing leaves white
  // selected; ObjectOf gives the object itself, for labels.
  template <class ObjectOf, class Sink>
  void Draw(const MapObjects::Entry& p, ObjectOf objectOf, Sink& sink, bool& white) const;

  const View& view;
  // Signed 32-bit comparisons of the window test; the bounds wrap like the coordinates.
  const int32_t left, right, bottom, top;
  const AxisProjection projectX, projectZ;
  const std::array<platform::Stamp, StampCount>& stamps;
};

template <class ObjectOf, class Sink>
void ObjectDrawing::Draw(const MapObjects::Entry& p, ObjectOf objectOf, Sink& sink,
                         bool& white) const {
  // Objects without a symbol (a star system of 0 or more than 4 stars, a stored kind
  // outside 0..8) draw nothing whatever the view.
  if (p.Symbol < 0) return;
  const store::ObjectKind kind = p.Kind;  // 0..8, as it has a symbol
  if (!view.KindVisible[kind]) return;
  if (view.WithPanel && !(left < p.X && p.X < right && bottom < p.Z && p.Z < top)) return;
  int64_t sx = 0, sy = 0;
  if (!projectX(WrappingSubtract(p.X, view.CentreX), sx) ||
      !projectZ(WrappingSubtract(p.Z, view.CentreZ), sy))
    return;  // off any screen
  // Objects whose symbol and labels cannot reach the screen are passed over unseen.
  const bool labelled = kind == store::KindPS && view.ShowNames;
  if (!ReachesRows(sy, labelled ? LabelAbove : SymbolReach, labelled ? LabelBelow : SymbolReach))
    return;
  if (!ReachesColumns(sx, SymbolReach)) {
    if (!labelled) return;
    // A label centred on the symbol reaches half its width to each side.
    const store::SpaceObject& o = objectOf();
    const std::string counts =
        CountsLabel(static_cast<uint8_t>(o.PlanetsOrStars), static_cast<uint8_t>(o.Moons));
    int half = std::max(platform::TextWidth(o.Name), platform::TextWidth(counts)) / 2 + 1;
    if (!ReachesColumns(sx, half)) return;
  }
  const int x = static_cast<int>(sx), y = static_cast<int>(sy);
  // Every symbol but the star systems' leaves the drawing colour white.
  if (kind != store::KindOP) white = true;
  if (labelled)
    sink.Label(objectOf(), x, y);
  else
    sink.Stamp(static_cast<uint8_t>(p.Symbol), x, y);
}

// Draws what ObjectDrawing gives it on the screen, as it comes.
struct DirectDrawing {
  void Stamp(uint8_t stamp, int x, int y) const { platform::PutStamp(stamps[stamp], x, y); }
  static void Label(const store::SpaceObject& o, int x, int y) {
    DrawPlanetSystem(x, y, o.Name, static_cast<uint8_t>(o.PlanetsOrStars),
                     static_cast<uint8_t>(o.Moons), true);
  }
  const std::array<platform::Stamp, StampCount>& stamps;
};

MapObjects::Entry EntryOf(const store::SpaceObject& p, uint32_t position) {
  return {p.X, p.Z, position, p.Kind,
          static_cast<int8_t>(StampOf(p.Kind, static_cast<uint8_t>(p.PlanetsOrStars)))};
}

// X as a key whose unsigned order is the signed order of X.
uint32_t KeyOf(int32_t x) { return static_cast<uint32_t>(x) ^ 0x80000000u; }

// Which X an object must have to be drawn at all: any, none, or the keys from First up to
// Last (wrapping past the top when First > Last).
enum class Reach { Any, None, Keys };
Reach XRange(const MapObjects& objects, const View& view, int x0, uint32_t& first, uint32_t& last) {
  if (view.DX <= 0) return Reach::Any;
  int64_t low = 0, high = 0;  // the range of X - CentreX, or of X itself in panel mode
  if (view.WithPanel) {
    // Strictly inside the window, whatever the projection.
    low = static_cast<int64_t>(WrappingSubtract(view.CentreX, view.DX)) + 1;
    high = static_cast<int64_t>(WrappingAdd(view.CentreX, view.DX)) - 1;
    if (low > high) return Reach::None;
    first = KeyOf(static_cast<int32_t>(low));
    last = KeyOf(static_cast<int32_t>(high));
    return Reach::Keys;
  }
  // Wide mode: the columns a symbol or a label can reach the screen from, with a pixel's
  // room for the truncation on each side. A label is at most as wide as its characters
  // in the widest glyph (the counts "255,255" have 7).
  int reach = SymbolReach;
  if (view.ShowNames) {
    int widest = 0;
    for (int c = 0; c < 256; ++c)
      widest = std::max(widest, platform::TextWidth(std::string(1, static_cast<char>(c))));
    const auto longest = static_cast<int>(std::max<size_t>(objects.LongestName, 7));
    reach = std::max(reach, longest * widest / 2 + 2);
  }
  const double unitsPerPixel = static_cast<double>(view.DX) / 220.0;
  low = static_cast<int64_t>(std::floor((-reach - 3 - x0) * unitsPerPixel));
  high =
      static_cast<int64_t>(std::ceil((platform::GraphicsWidth + reach + 2 - x0) * unitsPerPixel));
  low = std::max<int64_t>(low, INT32_MIN);
  high = std::min<int64_t>(high, INT32_MAX);
  if (high - low >= int64_t{0xFFFFFFFF}) return Reach::Any;
  first = KeyOf(WrappingAdd(view.CentreX, low));
  last = KeyOf(WrappingAdd(view.CentreX, high));
  return Reach::Keys;
}

// A key interval that holds more than this share of the objects is drawn by going through
// all of them in list order, which is then cheaper than sorting the ones it holds.
constexpr size_t DenseShare = 8;

}  // namespace

// A crowded map is drawn in two steps on several threads. First each thread takes slices
// of the objects in list order and works out where their stamps go, sorted into bands of
// screen rows; then each takes bands and puts down the stamps of every slice in order, in
// its band's rows only. Every pixel thus sees the objects in the order one thread would
// draw them in, and each is written by one thread.
struct ParallelDrawing {
  explicit ParallelDrawing(unsigned threads)
      : Pool(threads),
        Bands(static_cast<int>(2 * threads)),
        Slices(4 * static_cast<size_t>(threads)) {
    for (int row = 0; row < platform::GraphicsHeight; ++row)
      BandOfRow[static_cast<size_t>(row)] =
          static_cast<uint8_t>(row * Bands / platform::GraphicsHeight);
    for (Slice& slice : Slices) slice.ByBand.resize(static_cast<size_t>(Bands));
  }
  // The first row of band B; the bands cover the screen, ending with Bands.
  int BandStart(int b) const { return (b * platform::GraphicsHeight + Bands - 1) / Bands; }

  WorkerPool Pool;
  const int Bands;
  std::array<uint8_t, platform::GraphicsHeight> BandOfRow{};
  // What of a slice reaches one band, in list order: stamps, and labelled planetary
  // systems, each marked with LabelMark in Placed and named in Labelled. Each on cache
  // lines of its own, as the threads write their slices' at the same time.
  static constexpr uint8_t LabelMark = 255;
  struct alignas(64) Bin {
    std::vector<platform::PlacedStamp> Placed;
    std::vector<const store::SpaceObject*> Labelled;
  };
  struct alignas(64) Slice {
    std::vector<Bin> ByBand;
    bool White = false;
  };
  std::vector<Slice> Slices;
};

MapObjects ListObjects(const store::SpaceObject* head) {
  MapObjects objects;
  objects.Head = head;
  return objects;
}

MapObjects IndexObjects(const store::SpaceObject* head, const Parallelism& parallelism) {
  MapObjects objects;
  objects.Head = head;
  objects.Indexed = true;
  for (const store::SpaceObject* p = head; p; p = p->Next) {
    const MapObjects::Entry entry = EntryOf(*p, static_cast<uint32_t>(objects.Objects.size()));
    objects.Objects.push_back(p);
    if (p->Kind == store::KindPS)
      objects.LongestName = std::max(objects.LongestName, p->Name.size());
    if (entry.Symbol >= 0) objects.Entries.push_back(entry);
  }
  // Sorted by X with a stable radix sort of its 32 bits in two halves, so that objects of
  // one X stay in list order.
  const size_t n = objects.Entries.size();
  std::vector<uint64_t> keys(n), sorted(n);
  for (size_t i = 0; i < n; ++i)
    keys[i] = static_cast<uint64_t>(KeyOf(objects.Entries[i].X)) << 32 | i;
  for (int shift : {32, 48}) {
    std::vector<size_t> start(65537, 0);
    for (uint64_t k : keys) ++start[((k >> shift) & 0xFFFF) + 1];
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (uint64_t k : keys) sorted[start[(k >> shift) & 0xFFFF]++] = k;
    keys.swap(sorted);
  }
  objects.ByX = std::move(keys);
  objects.ParallelFrom = std::max<size_t>(parallelism.From, 1);
  if (parallelism.Threads > 1 && n >= objects.ParallelFrom)
    objects.Parallel = std::make_unique<ParallelDrawing>(std::min(parallelism.Threads, 64u));
  return objects;
}

namespace {

// Draws Candidate(0) to Candidate(Count - 1) in that order, each an entry or none.
// A planetary system with its labels, in a band's rows only: its symbol, its name below and
// its counts above, as DrawPlanetSystem draws them.
void PutLabelledInRows(const ObjectDrawing& drawing, const store::SpaceObject& o, int x, int y,
                       int firstRow, int endRow) {
  const platform::PlacedStamp symbol{static_cast<int16_t>(x), static_cast<int16_t>(y), StampPS};
  platform::PutStampsInRows(drawing.stamps, {&symbol, 1}, firstRow, endRow);
  const std::string counts =
      CountsLabel(static_cast<uint8_t>(o.PlanetsOrStars), static_cast<uint8_t>(o.Moons));
  platform::PutTextInRows(x - platform::TextWidth(o.Name) / 2, y + 6, o.Name, White, firstRow,
                          endRow);
  platform::PutTextInRows(x - platform::TextWidth(counts) / 2, y - 12, counts, White, firstRow,
                          endRow);
}

// Sorts what ObjectDrawing gives it into a slice's bins of the bands it reaches.
struct BinnedDrawing {
  void Stamp(uint8_t stamp, int x, int y) const {
    const platform::Stamp& pixels = drawing.stamps[stamp];
    Add({static_cast<int16_t>(x), static_cast<int16_t>(y), stamp}, y + pixels.Top(),
        y + pixels.Bottom(), nullptr);
  }
  void Label(const store::SpaceObject& o, int x, int y) const {
    Add({static_cast<int16_t>(x), static_cast<int16_t>(y), ParallelDrawing::LabelMark},
        y - LabelAbove, y + 6 + textReach, &o);
  }
  // Placed reaches the rows Top to Bottom; a label is Labelled's.
  void Add(const platform::PlacedStamp& placed, int top, int bottom,
           const store::SpaceObject* labelled) const {
    top = std::max(top, 0);
    bottom = std::min(bottom, platform::GraphicsHeight - 1);
    if (top > bottom) return;  // wholly above or below the screen
    const int last = parallel.BandOfRow[static_cast<size_t>(bottom)];
    for (int b = parallel.BandOfRow[static_cast<size_t>(top)]; b <= last; ++b) {
      ParallelDrawing::Bin& bin = slice.ByBand[static_cast<size_t>(b)];
      bin.Placed.push_back(placed);
      if (labelled) bin.Labelled.push_back(labelled);
    }
  }
  const ObjectDrawing& drawing;
  const ParallelDrawing& parallel;
  ParallelDrawing::Slice& slice;
  const int textReach;
};

// Puts down what a slice's bin holds, in its order, in the rows First to End - 1.
void PutBinInRows(const ObjectDrawing& drawing, const ParallelDrawing::Bin& bin, int firstRow,
                  int endRow) {
  const std::span<const platform::PlacedStamp> placed = bin.Placed;
  if (bin.Labelled.empty()) {
    platform::PutStampsInRows(drawing.stamps, placed, firstRow, endRow);
    return;
  }
  size_t from = 0, label = 0;
  for (size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].Index != ParallelDrawing::LabelMark) continue;
    platform::PutStampsInRows(drawing.stamps, placed.subspan(from, i - from), firstRow, endRow);
    PutLabelledInRows(drawing, *bin.Labelled[label++], placed[i].X, placed[i].Y, firstRow, endRow);
    from = i + 1;
  }
  platform::PutStampsInRows(drawing.stamps, placed.subspan(from), firstRow, endRow);
}

// Draws Candidate(0) to Candidate(Count - 1) in that order, each an entry or none.
template <class Candidate>
void DrawCandidates(const MapObjects& objects, const ObjectDrawing& drawing, size_t count,
                    Candidate candidate) {
  bool white = false;
  auto objectOf = [&objects](const MapObjects::Entry& p) {
    return [&objects, &p]() -> const store::SpaceObject& { return *objects.Objects[p.Position]; };
  };
  ParallelDrawing* const parallel = objects.Parallel.get();
  if (!parallel || count < objects.ParallelFrom || !platform::StampsGoIntoTheBatch()) {
    DirectDrawing direct{drawing.stamps};
    for (size_t i = 0; i < count; ++i)
      if (const MapObjects::Entry* p = candidate(i)) drawing.Draw(*p, objectOf(*p), direct, white);
    if (white) platform::SetColor(White);
    return;
  }
  const int textReach = platform::TextReach();
  const size_t slices = parallel->Slices.size();
  parallel->Pool.Run(slices, [&](size_t s) {
    ParallelDrawing::Slice& slice = parallel->Slices[s];
    for (ParallelDrawing::Bin& bin : slice.ByBand) {
      bin.Placed.clear();
      bin.Labelled.clear();
    }
    slice.White = false;
    BinnedDrawing binned{drawing, *parallel, slice, textReach};
    const size_t end = count * (s + 1) / slices;
    for (size_t i = count * s / slices; i < end; ++i)
      if (const MapObjects::Entry* p = candidate(i))
        drawing.Draw(*p, objectOf(*p), binned, slice.White);
  });
  parallel->Pool.Run(static_cast<size_t>(parallel->Bands), [&](size_t band) {
    const int b = static_cast<int>(band);
    for (const ParallelDrawing::Slice& slice : parallel->Slices)
      PutBinInRows(drawing, slice.ByBand[band], parallel->BandStart(b), parallel->BandStart(b + 1));
  });
  for (const ParallelDrawing::Slice& slice : parallel->Slices) white = white || slice.White;
  if (white) platform::SetColor(White);
}

}  // namespace

unsigned Parallelism::DrawingThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

MapObjects::MapObjects() = default;
MapObjects::MapObjects(MapObjects&&) noexcept = default;
MapObjects& MapObjects::operator=(MapObjects&&) noexcept = default;
MapObjects::~MapObjects() = default;

void DrawObjects(const MapObjects& objects, const View& view, int x0, int y0) {
  const ObjectDrawing drawing(view, x0, y0);
  if (!objects.Indexed) {
    // The list's own objects, made entries one at a time.
    const store::SpaceObject* p = objects.Head;
    MapObjects::Entry entry;
    bool white = false;
    DirectDrawing direct{drawing.stamps};
    for (; p; p = p->Next) {
      entry = EntryOf(*p, 0);
      drawing.Draw(
          entry, [p]() -> const store::SpaceObject& { return *p; }, direct, white);
    }
    if (white) platform::SetColor(White);
    return;
  }
  uint32_t first = 0, last = 0;
  const Reach reach = XRange(objects, view, x0, first, last);
  const std::vector<MapObjects::Entry>& entries = objects.Entries;
  if (reach == Reach::None) return;
  if (reach == Reach::Any) {
    DrawCandidates(objects, drawing, entries.size(), [&entries](size_t i) { return &entries[i]; });
    return;
  }
  // The positions in the key order that hold keys from First to Last.
  auto from = [&](uint32_t key) {
    return static_cast<size_t>(
        std::lower_bound(objects.ByX.begin(), objects.ByX.end(), static_cast<uint64_t>(key) << 32) -
        objects.ByX.begin());
  };
  auto to = [&](uint32_t key) { return key == UINT32_MAX ? objects.ByX.size() : from(key + 1); };
  std::pair<size_t, size_t> spans[2] = {{0, 0}, {0, 0}};
  if (first <= last) {
    spans[0] = {from(first), to(last)};
  } else {
    spans[0] = {from(first), objects.ByX.size()};
    spans[1] = {0, to(last)};
  }
  const size_t count = spans[0].second - spans[0].first + spans[1].second - spans[1].first;
  if (count > entries.size() / DenseShare) {
    DrawCandidates(objects, drawing, entries.size(),
                   [&entries, first, last](size_t i) -> const MapObjects::Entry* {
                     const uint32_t key = KeyOf(entries[i].X);
                     const bool in =
                         first <= last ? first <= key && key <= last : key >= first || key <= last;
                     return in ? &entries[i] : nullptr;
                   });
    return;
  }
  std::vector<uint32_t> positions;
  positions.reserve(count);
  for (const auto& [begin, end] : spans)
    for (size_t i = begin; i < end; ++i) positions.push_back(static_cast<uint32_t>(objects.ByX[i]));
  std::sort(positions.begin(), positions.end());
  DrawCandidates(objects, drawing, positions.size(),
                 [&entries, &positions](size_t i) { return &entries[positions[i]]; });
}

void DrawObjects(const store::SpaceObject* head, int x0, int y0, int32_t centreX, int32_t centreZ,
                 int32_t mapDX, int32_t mapDZ, bool withPanel) {
  View view;
  view.CentreX = centreX;
  view.CentreZ = centreZ;
  view.DX = mapDX;
  view.DZ = mapDZ;
  view.WithPanel = withPanel;
  view.ShowNames = store::ShowNames;
  std::copy(std::begin(store::KindVisible), std::end(store::KindVisible), view.KindVisible.begin());
  DrawObjects(ListObjects(head), view, x0, y0);
}

}  // namespace starmap
