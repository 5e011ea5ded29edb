// The star map's view: opening, the redraw with frame, cross and side panel, and the loop
// of keys, clicks and free-mouse motion, with the file name dialogue and saving.
#include "starmap/map_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "platform/wrapping.h"
#include "starmap/graphics_startup.h"
#include "starmap/mouse.h"
#include "starmap/object_symbols.h"
#include "starmap/pcx_writer.h"
#include "toolkit/field_editor.h"
#include "toolkit/reference_point.h"
#include "toolkit/toolkit.h"

namespace starmap {

bool MapWithPanel = true;
bool FreeMouse = false;
std::string PcxBaseName = "noname";

int32_t MapCentreX = 0, MapCentreY = 0, MapCentreZ = 0;
int32_t MapDX = 1500, MapDY = 500000, MapDZ = 1500;

namespace {
using enum platform::Color;
using platform::WrappingAdd;
constexpr int32_t HalfWidthStep = 100;
constexpr int32_t ArrowStep = 100;
constexpr size_t MaxBaseName = 8;

// Units moved for Pixels pixels along an axis whose half-width is Half: the quotient
// first, then the product, truncated toward zero.
int64_t UnitsFor(int32_t half, int pixels) {
  return static_cast<int64_t>(std::trunc(static_cast<double>(half) / 220.0 * pixels));
}

int MapOriginX(bool withPanel) { return withPanel ? 240 : 310; }

const char* OnOff(bool on) { return on ? "AN" : "AUS"; }

void DrawPanel(const View& view) {
  constexpr int TextX = 470, SwitchX = 600;
  // The first line is still in the cross's light grey; every symbol ends in white.
  platform::OutTextXY(TextX, 20, "1 = PS");
  platform::OutTextXY(SwitchX, 20, OnOff(view.KindVisible[store::KindPS]));
  DrawPlanetSystem(555, 35, "Purgatory", 12, 63, view.ShowNames);
  struct LegendRow {
    int Y;
    const char* Text;
    store::ObjectKind Kind;
  };
  static constexpr LegendRow Rows[] = {
      {60, "2 = OP", store::KindOP},  {80, "3 = NE", store::KindNE},
      {100, "4 = SN", store::KindSN}, {120, "5 = GS", store::KindGS},
      {140, "6 = BH", store::KindBH}, {160, "7 = US", store::KindUS},
      {180, "8 = UM", store::KindUM}, {200, "9 = MH", store::KindMH}};
  for (const LegendRow& row : Rows) {
    platform::OutTextXY(TextX, row.Y, row.Text);
    platform::OutTextXY(SwitchX, row.Y, OnOff(view.KindVisible[row.Kind]));
    const int sy = row.Y + 5;
    switch (row.Kind) {
      case store::KindOP:
        for (uint8_t stars = 1; stars <= 4; ++stars)
          DrawStarSystem(540 + 16 * (stars - 1), sy, stars);
        break;
      case store::KindNE: DrawNeutronStar(540, sy); break;
      case store::KindSN: DrawSupernova(540, sy); break;
      case store::KindGS: DrawGasCloud(540, sy); break;
      case store::KindBH: DrawBlackHole(540, sy); break;
      case store::KindUS: DrawUnknownStar(540, sy); break;
      case store::KindUM: DrawUnknownMass(540, sy); break;
      default: DrawMegaBlackHole(540, sy); break;
    }
  }
  platform::OutTextXY(TextX, 220, view.ShowNames ? "0 = Namen AN" : "0 = Namen AUS");
  platform::OutTextXY(TextX, 260, "X : " + console::IntToStr(view.CentreX));
  platform::OutTextXY(TextX, 280, "Y : " + console::IntToStr(view.CentreY));
  platform::OutTextXY(TextX, 300, "Z : " + console::IntToStr(view.CentreZ));
  platform::OutTextXY(TextX, 320, "dX : " + console::IntToStr(view.DX));
  platform::OutTextXY(TextX, 340, "dY : " + console::IntToStr(view.DY));
  platform::OutTextXY(TextX, 360, "dZ : " + console::IntToStr(view.DZ));
  platform::OutTextXY(TextX, 380, "(D)ateiname: " + view.PictureName + ".pcx");
  platform::OutTextXY(TextX, 400, "(S)peichern");
  platform::OutTextXY(TextX, 420, "Anderer (M)odus");
  platform::OutTextXY(TextX, 440, "(F)reie Maus");
}

// The clicked point becomes the centre; the right button alone then snaps it to the
// nearest visible object, the list head being the first candidate whatever its kind.
void HandleClick(const store::SpaceObject* head) {
  MapCentreZ = WrappingAdd(MapCentreZ, UnitsFor(MapDZ, 240 - MouseY));
  MapCentreX = WrappingAdd(MapCentreX, UnitsFor(MapDX, MouseX - MapOriginX(MapWithPanel)));
  if (MouseButtons != 2 || !head) return;
  auto distance = [](const store::SpaceObject& p) {
    double dz = static_cast<double>(MapCentreZ) - p.Z, dx = static_cast<double>(MapCentreX) - p.X;
    return std::sqrt(dz * dz + dx * dx);
  };
  const store::SpaceObject* nearest = head;
  double best = distance(*head);
  for (const store::SpaceObject* p = head; p; p = p->Next) {
    if (!store::IsKindVisible(p->Kind)) continue;
    double d = distance(*p);
    if (d < best) {
      best = d;
      nearest = p;
    }
  }
  MapCentreX = nearest->X;
  MapCentreY = nearest->Y;
  MapCentreZ = nearest->Z;
}

void HandleMotion(const MouseMotion& motion) {
  MapCentreZ = WrappingAdd(MapCentreZ, UnitsFor(MapDZ, -motion.V));
  MapCentreX = WrappingAdd(MapCentreX, UnitsFor(MapDX, motion.H));
}

void AskFileName() {
  CloseGraphics();
  platform::ClrScr();
  console::SetColors(LightGreen, Black);
  platform::Write("Dateiname: ");
  PcxBaseName = PictureBaseName(console::EditText(MaxBaseName));
  OpenGraphics();
}

// Shown on the text screen, as the file name is asked there; the map comes back after a key.
void ReportFailedPicture(const platform::IoFailure& failure) {
  CloseGraphics();
  platform::ClrScr();
  console::ShowMessage("Bild nicht gespeichert (Fehler " + console::IntToStr(failure.Code) +
                       "): " + platform::IoFailureReason(failure));
  OpenGraphics();
}

void HandleExtendedKey() {
  switch (console::LastKey) {
    case platform::scan::Up: MapCentreZ = WrappingAdd(MapCentreZ, ArrowStep); break;
    case platform::scan::Down: MapCentreZ = WrappingAdd(MapCentreZ, -ArrowStep); break;
    case platform::scan::Left: MapCentreX = WrappingAdd(MapCentreX, -ArrowStep); break;
    case platform::scan::Right: MapCentreX = WrappingAdd(MapCentreX, ArrowStep); break;
    default: break;
  }
}

void HandleKey() {
  if (console::LastKeyExtended) {
    HandleExtendedKey();
    return;
  }
  const uint8_t key = console::UpCase(console::LastKey);
  if (key >= '1' && key <= '9') {
    bool& visible = store::KindVisible[store::KindKeyOrder[key - '1']];
    visible = !visible;
    return;
  }
  switch (key) {
    case '+':
      MapDX = WrappingAdd(MapDX, HalfWidthStep);
      MapDZ = WrappingAdd(MapDZ, HalfWidthStep);
      break;
    case '-':
      if (MapDX != HalfWidthStep) {
        MapDX = WrappingAdd(MapDX, -HalfWidthStep);
        MapDZ = WrappingAdd(MapDZ, -HalfWidthStep);
      }
      break;
    case '0': store::ShowNames = !store::ShowNames; break;
    case 'M':
      MapWithPanel = !MapWithPanel;
      MouseSetRange(MapWithPanel);
      break;
    case 'F':
      FreeMouse = !FreeMouse;
      if (FreeMouse)
        MouseHide();
      else
        MouseShow();
      MouseCentre(MapWithPanel);
      MouseReadMotion();
      break;
    case 'S':
      MouseHide();
      // The name is typed in code page 437; the file system wants UTF-8, as on the panel.
      // A picture that cannot be written is reported, and the map goes on.
      try {
        SavePcx(0, 0, 639, 479, platform::Cp437ToUtf8(PcxBaseName) + ".pcx");
      } catch (const platform::IoFailure& failure) {
        ReportFailedPicture(failure);
      }
      MouseShow();
      break;
    case 'D': AskFileName(); break;
    default: break;
  }
}
}  // namespace

std::string PictureBaseName(std::string name) {
  // The picture goes into the current folder: a "/" would lead elsewhere, or nowhere, and
  // a failed save ends the program before the catalogue is saved.
  std::erase(name, '/');
  if (name.size() > MaxBaseName) name.resize(MaxBaseName);
  return name.empty() ? "noname" : name;
}

void ResetMapView() {
  const View view = OpeningView();
  MapDX = view.DX;
  MapDY = view.DY;
  MapDZ = view.DZ;
  MapCentreX = view.CentreX;
  MapCentreY = view.CentreY;
  MapCentreZ = view.CentreZ;
}

View CurrentView() {
  View view;
  view.CentreX = MapCentreX;
  view.CentreY = MapCentreY;
  view.CentreZ = MapCentreZ;
  view.DX = MapDX;
  view.DY = MapDY;
  view.DZ = MapDZ;
  view.WithPanel = MapWithPanel;
  view.ShowNames = store::ShowNames;
  std::copy(std::begin(store::KindVisible), std::end(store::KindVisible), view.KindVisible.begin());
  view.PictureName = PcxBaseName;
  return view;
}

View OpeningView() {
  View view;
  view.CentreX = console::RefX;
  view.CentreY = console::RefY;
  view.CentreZ = console::RefZ;
  return view;
}

void DrawMap(const MapObjects& objects, const View& view) {
  platform::ClearViewport();
  platform::SetColor(White);
  if (view.WithPanel)
    platform::Rectangle(20, 20, 460, 460);
  else
    platform::Rectangle(20, 20, 620, 460);
  platform::SetColor(LightGrey);
  const int ox = MapOriginX(view.WithPanel);
  platform::Line(ox + 10, 240, ox - 10, 240);
  platform::Line(ox, 250, ox, 230);
  if (view.WithPanel) DrawPanel(view);
  {
    platform::PixelBatch batch;  // a big catalogue scatters millions of pixels
    DrawObjects(objects, view, ox, 240);
  }
}

void DrawMap(const store::SpaceObject* head) { DrawMap(ListObjects(head), CurrentView()); }

void ShowStarMap(store::SpaceObject* head) {
  OpenGraphics();
  ResetMapView();
  // No key on the map changes an object, so the index made now serves every redraw.
  const MapObjects objects = IndexObjects(head);
  do {
    MouseHide();
    DrawMap(objects, CurrentView());
    MouseShow();
    MouseMotion motion = WaitMapEvent(FreeMouse, MapWithPanel);
    if (MouseClicked)
      HandleClick(head);
    else if (motion.H != 0 || motion.V != 0)
      HandleMotion(motion);
    else
      HandleKey();
  } while (console::LastKey != platform::ascii::Esc);
  CloseGraphics();
  console::DisableBlink();
}

}  // namespace starmap
