// The symbols of the nine object kinds, the labels of planetary systems, and DrawObjects,
// which projects the list onto the map.
#include "starmap/object_symbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/graphics_view.h"
#include "platform/vga.h"
#include "platform/wrapping.h"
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
// A symbol as the pixels it writes around its centre, so a million of them are stamped
// instead of drawn line by line. Only the last write of each pixel is kept: a stamp's
// writes follow one another, so the rest would be overwritten anyway.
struct Stamp {
  std::vector<platform::PixelWrite> Pixels;  // relative to the centre
};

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

Stamp RecordStamp(void (*draw)(int, int)) {
  constexpr int Cx = 320, Cy = 240;  // far enough from every edge for the whole symbol
  std::vector<platform::PixelWrite> writes;
  {
    platform::PixelRecording recording(writes);
    draw(Cx, Cy);
  }
  Stamp stamp;
  for (size_t i = 0; i < writes.size(); ++i) {
    bool later = false;
    for (size_t j = i + 1; j < writes.size() && !later; ++j)
      later = writes[j].X == writes[i].X && writes[j].Y == writes[i].Y;
    if (!later) {
      stamp.Pixels.push_back({static_cast<int16_t>(writes[i].X - Cx),
                              static_cast<int16_t>(writes[i].Y - Cy), writes[i].Color});
    }
  }
  return stamp;
}

const std::array<Stamp, StampCount>& Stamps() {
  static const std::array<Stamp, StampCount> stamps = [] {
    const uint8_t color = platform::GetColor();  // recording draws change it; put it back
    const bool names = store::ShowNames;
    store::ShowNames = false;
    // The recordings are no part of any drawing a recorder keeps.
    platform::DrawingRecorder* recorder = platform::ActiveDrawingRecorder();
    platform::SetDrawingRecorder(nullptr);
    std::array<Stamp, StampCount> made;
    made[StampPS] = RecordStamp([](int x, int y) { DrawPlanetSystem(x, y, "", 0, 0); });
    made[StampOP1] = RecordStamp([](int x, int y) { DrawStarSystem(x, y, 1); });
    made[StampOP2] = RecordStamp([](int x, int y) { DrawStarSystem(x, y, 2); });
    made[StampOP3] = RecordStamp([](int x, int y) { DrawStarSystem(x, y, 3); });
    made[StampOP4] = RecordStamp([](int x, int y) { DrawStarSystem(x, y, 4); });
    made[StampBH] = RecordStamp(DrawBlackHole);
    made[StampSN] = RecordStamp(DrawSupernova);
    made[StampNE] = RecordStamp(DrawNeutronStar);
    made[StampGS] = RecordStamp(DrawGasCloud);
    made[StampUM] = RecordStamp(DrawUnknownMass);
    made[StampUS] = RecordStamp(DrawUnknownStar);
    made[StampMH] = RecordStamp(DrawMegaBlackHole);
    store::ShowNames = names;
    platform::SetColor(color);
    platform::SetDrawingRecorder(recorder);
    return made;
  }();
  return stamps;
}

// One unlabelled symbol drawn with lines, circles and pixels.
void DrawSymbol(const store::SpaceObject& p, int x, int y) {
  switch (p.Kind) {
    case store::KindPS: DrawPlanetSystem(x, y, p.Name, 0, 0); break;
    case store::KindOP: DrawStarSystem(x, y, static_cast<uint8_t>(p.PlanetsOrStars)); break;
    case store::KindBH: DrawBlackHole(x, y); break;
    case store::KindSN: DrawSupernova(x, y); break;
    case store::KindNE: DrawNeutronStar(x, y); break;
    case store::KindGS: DrawGasCloud(x, y); break;
    case store::KindUM: DrawUnknownMass(x, y); break;
    case store::KindUS: DrawUnknownStar(x, y); break;
    case store::KindMH: DrawMegaBlackHole(x, y); break;
    default: break;
  }
}

void DrawStamp(const Stamp& stamp, int x, int y) {
  for (const platform::PixelWrite& p : stamp.Pixels)
    platform::WritePixel(x + p.X, y + p.Y, p.Color);
}

// What a recorder is told of a stamped symbol, as its drawing routine tells it.
struct StampSymbol {
  platform::SymbolKind Kind;
  int Stars;
  uint8_t Color;
};
constexpr std::array<StampSymbol, StampCount> StampSymbols = {{
    {platform::SymbolKind::PlanetSystem, 0, White},
    {platform::SymbolKind::StarSystem, 1, LightBlue},
    {platform::SymbolKind::StarSystem, 2, LightBlue},
    {platform::SymbolKind::StarSystem, 3, LightBlue},
    {platform::SymbolKind::StarSystem, 4, LightBlue},
    {platform::SymbolKind::BlackHole, 0, LightGreen},
    {platform::SymbolKind::Supernova, 0, LightGreen},
    {platform::SymbolKind::NeutronStar, 0, LightGreen},
    {platform::SymbolKind::GasCloud, 0, LightGreen},
    {platform::SymbolKind::UnknownMass, 0, Yellow},
    {platform::SymbolKind::UnknownStar, 0, Yellow},
    {platform::SymbolKind::MegaBlackHole, 0, LightRed},
}};

// The label above a planetary system: "planets,moons".
std::string CountsLabel(uint8_t planets, uint8_t moons) {
  return console::IntToStr(planets) + "," + console::IntToStr(moons);
}
}  // namespace

void DrawPlanetSystem(int x, int y, std::string_view name, uint8_t planets, uint8_t moons) {
  platform::SetColor(White);
  const std::string counts = CountsLabel(planets, moons);
  {
    platform::SymbolDrawing symbol(platform::SymbolKind::PlanetSystem, 0, x, y, White);
    platform::Circle(x, y, 3);
  }
  if (store::ShowNames) {
    platform::OutTextXY(x - platform::TextWidth(name) / 2, y + 6, name);
    platform::OutTextXY(x - platform::TextWidth(counts) / 2, y - 12, counts);
  }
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

void DrawObjects(const store::SpaceObject* head, int x0, int y0, int32_t centreX,
                 int32_t centreZ, int32_t mapDX, int32_t mapDZ, bool withPanel) {
  // Signed 32-bit comparisons of the window test; the bounds wrap like the coordinates.
  const int32_t left = WrappingSubtract(centreX, mapDX), right = WrappingAdd(centreX, mapDX);
  const int32_t bottom = WrappingSubtract(centreZ, mapDZ), top = WrappingAdd(centreZ, mapDZ);
  // A recorder of the drawing operations (the SVG picture) gets them as they are drawn; one
  // that keeps symbols whole is told of each stamped one.
  platform::DrawingRecorder* recorder = platform::ActiveDrawingRecorder();
  const std::array<Stamp, StampCount>* stamps =
      recorder && recorder->WantsStrokes() ? nullptr : &Stamps();
  bool white = false;
  for (const store::SpaceObject* p = head; p; p = p->Next) {
    if (!store::IsKindVisible(p->Kind)) continue;
    if (withPanel && !(left < p->X && p->X < right && bottom < p->Z && p->Z < top)) continue;
    int64_t sx = 0, sy = 0;
    if (!Project(x0, WrappingSubtract(p->X, centreX), mapDX, 1, sx) ||
        !Project(y0, WrappingSubtract(p->Z, centreZ), mapDZ, -1, sy))
      continue;  // off any screen
    // Objects whose symbol and labels cannot reach the screen are passed over unseen.
    bool labelled = p->Kind == store::KindPS && store::ShowNames;
    if (!ReachesRows(sy, labelled ? LabelAbove : SymbolReach, labelled ? LabelBelow : SymbolReach))
      continue;
    if (!ReachesColumns(sx, SymbolReach)) {
      if (!labelled) continue;
      // A label centred on the symbol reaches half its width to each side.
      const std::string counts =
          CountsLabel(static_cast<uint8_t>(p->PlanetsOrStars), static_cast<uint8_t>(p->Moons));
      int half = std::max(platform::TextWidth(p->Name), platform::TextWidth(counts)) / 2 + 1;
      if (!ReachesColumns(sx, half)) continue;
    }
    const int x = static_cast<int>(sx), y = static_cast<int>(sy);
    if (labelled) {
      DrawPlanetSystem(x, y, p->Name, static_cast<uint8_t>(p->PlanetsOrStars),
                       static_cast<uint8_t>(p->Moons));
      continue;
    }
    int stamp = -1;
    switch (p->Kind) {
      case store::KindPS: stamp = StampPS; break;
      case store::KindOP: {
        const auto stars = static_cast<uint8_t>(p->PlanetsOrStars);
        if (stars >= 1 && stars <= 4) stamp = StampOP1 + stars - 1;
        break;  // no symbol for other numbers of stars
      }
      case store::KindBH: stamp = StampBH; break;
      case store::KindSN: stamp = StampSN; break;
      case store::KindNE: stamp = StampNE; break;
      case store::KindGS: stamp = StampGS; break;
      case store::KindUM: stamp = StampUM; break;
      case store::KindUS: stamp = StampUS; break;
      case store::KindMH: stamp = StampMH; break;
      default: break;  // a stored kind outside 0..8 has no symbol
    }
    if (stamp < 0) continue;
    if (stamps) {
      if (recorder) {
        const StampSymbol& symbol = StampSymbols[static_cast<size_t>(stamp)];
        recorder->Symbol(symbol.Kind, symbol.Stars, x, y, symbol.Color);
      }
      DrawStamp((*stamps)[static_cast<size_t>(stamp)], x, y);
    } else {
      DrawSymbol(*p, x, y);
    }
    // Every symbol but the star systems' leaves the drawing colour white.
    if (p->Kind != store::KindOP) white = true;
  }
  if (white) platform::SetColor(White);
}

}  // namespace starmap
