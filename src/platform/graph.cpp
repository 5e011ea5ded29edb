// The graphics library over the VGA planes: registration of the linked driver and font,
// opening and closing graphics, and clipped drawing of lines, rectangles, circles, pixels
// and stroked text.
#include "platform/graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

#include "platform/graphics_view.h"
#include "platform/vga.h"

namespace platform {

const GraphicsDriverBlock EgaVgaDriverBlock = {"SKGDRV\x1A", "EGAVGA", VgaHiMode};

namespace detail {
DrawingRecorder* drawingRecorder = nullptr;
}  // namespace detail

namespace {
const GraphicsDriverBlock* registeredDriver = nullptr;
const StrokedFontBlock* registeredFont = nullptr;
bool graphicsOpen = false;
int lastResult = grresult::Ok;
uint8_t drawColor = 15;
int textFont = DefaultFont;
int textMagnification = 1;
DrawingRecorder*& recorder = detail::drawingRecorder;
int symbolsOpen = 0;  // SymbolDrawing scopes alive

// The recorder that gets a stroke: inside a symbol only one that wants its strokes.
DrawingRecorder* StrokeRecorder() {
  return recorder && (symbolsOpen == 0 || recorder->WantsStrokes()) ? recorder : nullptr;
}

bool SameText(const char (&field)[8], const char* expected) {
  return std::strncmp(field, expected, sizeof field) == 0;
}

// Lines whose ends lie this far outside the screen are first cut to a box around it, so
// that drawing them costs no more than drawing a line across the screen.
constexpr int FarOut = 4096;

// Cuts the line to the box [-1, Width] x [-1, Height] (Liang-Barsky); false: it misses.
bool CutToScreenBox(double& x1, double& y1, double& x2, double& y2) {
  const double lo[2] = {-1.0, -1.0};
  const double hi[2] = {GraphicsWidth, GraphicsHeight};
  double t0 = 0.0, t1 = 1.0;
  const double start[2] = {x1, y1};
  const double delta[2] = {x2 - x1, y2 - y1};
  for (int axis = 0; axis < 2; ++axis) {
    double p[2] = {-delta[axis], delta[axis]};
    double q[2] = {start[axis] - lo[axis], hi[axis] - start[axis]};
    for (int k = 0; k < 2; ++k) {
      if (p[k] == 0.0) {
        if (q[k] < 0.0) return false;
        continue;
      }
      double t = q[k] / p[k];
      if (p[k] < 0.0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  x2 = start[0] + t1 * delta[0];
  y2 = start[1] + t1 * delta[1];
  x1 = start[0] + t0 * delta[0];
  y1 = start[1] + t0 * delta[1];
  return true;
}

// Bresenham's line, both ends included, each pixel handed to Write.
template <class Write>
void PlotLineWith(int x1, int y1, int x2, int y2, Write write) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    write(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// Pixels off the screen are dropped.
void PlotLine(int x1, int y1, int x2, int y2, uint8_t color) {
  PlotLineWith(x1, y1, x2, y2, [color](int x, int y) { WritePixel(x, y, color); });
}

bool Far(int v, int limit) { return v < -FarOut || v > limit + FarOut; }

int Base36(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 0;
}

// The box drawn for a character the font has no glyph for.
constexpr const char* MissingGlyph = "7 02525a0a02";

const char* GlyphOf(uint8_t ch) {
  const char* glyph = registeredFont->Glyphs[ch];
  return glyph ? glyph : MissingGlyph;
}

int Scaled(int units) { return units * textMagnification / 4; }

// Draws one glyph with its cell's top-left corner at (X, Y), each stroke through Stroke
// (from, to); returns its advance in units.
template <class Stroke>
int DrawGlyph(int x, int y, const char* glyph, Stroke stroke) {
  int advance = Base36(glyph[0]);
  const char* p = glyph + 1;
  while (*p) {
    while (*p == ' ') ++p;
    bool first = true;
    int px = 0, py = 0;
    while (p[0] && p[0] != ' ' && p[1]) {
      int nx = x + Scaled(Base36(p[0])), ny = y + Scaled(Base36(p[1]));
      // A polyline of one point is a dot.
      stroke(first ? nx : px, first ? ny : py, nx, ny);
      first = false;
      px = nx;
      py = ny;
      p += 2;
    }
    if (*p && *p != ' ') ++p;  // a stray half point ends its polyline
  }
  return advance;
}

bool StrokedTextSelected() { return textFont == SmallFont && registeredFont != nullptr; }

// Draws Text with its top-left corner at (X, Y) as OutTextXY does, each stroke through
// Stroke.
template <class Stroke>
void DrawText(int x, int y, std::string_view text, Stroke stroke) {
  int units = 0;
  for (char c : text) {
    // Characters wholly right of the screen leave nothing; stop there.
    int left = x + Scaled(units);
    if (left >= GraphicsWidth) break;
    units += DrawGlyph(left, y, GlyphOf(static_cast<uint8_t>(c)), stroke);
  }
}
}  // namespace

int RegisterGraphDriver(const void* block) {
  const auto* driver = static_cast<const GraphicsDriverBlock*>(block);
  if (!driver || !SameText(driver->Magic, "SKGDRV\x1A") || !SameText(driver->Name, "EGAVGA"))
    return lastResult = grresult::InvalidDriver;
  registeredDriver = driver;
  return VgaDriver;
}

int RegisterGraphFont(const void* block) {
  const auto* font = static_cast<const StrokedFontBlock*>(block);
  if (!font || !SameText(font->Magic, "SKFONT\x1A") || !SameText(font->Name, "SMALL") ||
      !font->Glyphs || font->CellHeight == 0)
    return lastResult = grresult::InvalidFont;
  registeredFont = font;
  return SmallFont;
}

void ResetGraphRegistrations() {
  registeredDriver = nullptr;
  registeredFont = nullptr;
}

void InitGraph(int& driver, int& mode, std::string_view) {
  // The driver file would be read from the path; only a registered driver is used.
  if (!registeredDriver || (driver != DetectDriver && driver != VgaDriver)) {
    driver = lastResult = grresult::DriverNotFound;
    return;
  }
  // The adapter is always a VGA; only its 640x480 16-colour mode is offered.
  driver = VgaDriver;
  mode = VgaHiMode;
  SetGraphicsMode(true);
  graphicsOpen = true;
  drawColor = 15;
  textFont = DefaultFont;
  textMagnification = 1;
  lastResult = grresult::Ok;
}

void CloseGraph() {
  if (!graphicsOpen) return;
  graphicsOpen = false;
  SetGraphicsMode(false);
}

int GraphResult() {
  int result = lastResult;
  lastResult = grresult::Ok;
  return result;
}

int GetMaxX() { return GraphicsWidth - 1; }
int GetMaxY() { return GraphicsHeight - 1; }

void SetDrawingRecorder(DrawingRecorder* r) { recorder = r; }
DrawingRecorder* ActiveDrawingRecorder() { return recorder; }

RecordedDrawing::RecordedDrawing(DrawingRecorder& r) : previous_(recorder) { recorder = &r; }
RecordedDrawing::~RecordedDrawing() { recorder = previous_; }

SymbolDrawing::SymbolDrawing(SymbolKind kind, int stars, int x, int y, uint8_t color) {
  if (recorder) recorder->Symbol(kind, stars, x, y, color);
  ++symbolsOpen;
}
SymbolDrawing::~SymbolDrawing() { --symbolsOpen; }

void ClearViewport() {
  FillScreen(0);
  if (recorder) recorder->Clear();
}

void SetColor(uint8_t color) { drawColor = color & 15; }
uint8_t GetColor() { return drawColor; }

void Line(int x1, int y1, int x2, int y2) {
  if (DrawingRecorder* r = StrokeRecorder()) r->Line(x1, y1, x2, y2, drawColor);
  if (Far(x1, GraphicsWidth) || Far(x2, GraphicsWidth) || Far(y1, GraphicsHeight) ||
      Far(y2, GraphicsHeight)) {
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (!CutToScreenBox(ax, ay, bx, by)) return;
    PlotLine(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)),
             static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)), drawColor);
    return;
  }
  PlotLine(x1, y1, x2, y2, drawColor);
}

void Rectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

// The midpoint circle: eight symmetric points per step.
void Circle(int cx, int cy, int radius) {
  if (radius < 0) return;
  if (cx + radius < 0 || cx - radius >= GraphicsWidth || cy + radius < 0 ||
      cy - radius >= GraphicsHeight)
    return;  // wholly off the screen
  if (DrawingRecorder* r = StrokeRecorder()) r->Circle(cx, cy, radius, drawColor);
  int x = 0, y = radius, d = 1 - radius;
  while (x <= y) {
    const int px[8] = {cx + x, cx - x, cx + x, cx - x, cx + y, cx - y, cx + y, cx - y};
    const int py[8] = {cy + y, cy + y, cy - y, cy - y, cy + x, cy + x, cy - x, cy - x};
    for (int i = 0; i < 8; ++i) WritePixel(px[i], py[i], drawColor);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

void PutPixel(int x, int y, uint8_t color) {
  WritePixel(x, y, static_cast<uint8_t>(color & 15));
  if (DrawingRecorder* r = StrokeRecorder()) r->Pixel(x, y, static_cast<uint8_t>(color & 15));
}

void SetTextStyle(int font, int direction, int magnification) {
  (void)direction;  // text is only ever written horizontally
  if (font == SmallFont && !registeredFont) {
    lastResult = grresult::FontNotFound;
    font = DefaultFont;
  }
  textFont = font;
  textMagnification = std::clamp(magnification, 1, 10);
}

void OutTextXY(int x, int y, std::string_view text) {
  // The default bitmap font is not part of this library; only the stroked font draws.
  if (!StrokedTextSelected()) return;
  if (y >= GraphicsHeight || y + TextHeight() < 0) return;
  if (recorder) recorder->Text(x, y, text, TextHeight(), drawColor);
  DrawText(x, y, text, [](int x1, int y1, int x2, int y2) {
    PlotLine(x1, y1, x2, y2, drawColor);
    if (recorder && recorder->WantsStrokes()) recorder->Line(x1, y1, x2, y2, drawColor);
  });
}

void PutTextInRows(int x, int y, std::string_view text, uint8_t color, int firstRow, int endRow) {
  if (!StrokedTextSelected()) return;
  if (y >= GraphicsHeight || y + TextHeight() < 0) return;
  uint8_t* const batch = detail::pixelBatch;
  auto write = [batch, color, firstRow, endRow](int px, int py) {
    if (px >= 0 && px < GraphicsWidth && py >= firstRow && py < endRow)
      batch[static_cast<size_t>(py) * GraphicsWidth + static_cast<size_t>(px)] = color;
  };
  DrawText(x, y, text,
           [&write](int x1, int y1, int x2, int y2) { PlotLineWith(x1, y1, x2, y2, write); });
}

int TextWidth(std::string_view text) {
  if (!StrokedTextSelected()) return 0;
  int units = 0;
  for (char c : text) units += Base36(GlyphOf(static_cast<uint8_t>(c))[0]);
  return Scaled(units);
}

int TextReach() {
  if (!StrokedTextSelected()) return 0;
  int deepest = 0;
  for (int c = 0; c < 256; ++c) {
    const char* p = GlyphOf(static_cast<uint8_t>(c)) + 1;
    // Every second digit of a point is its row; blanks separate the polylines.
    for (int digit = 0; *p; ++p) {
      if (*p == ' ') {
        digit = 0;
        continue;
      }
      if (digit++ % 2 == 1) deepest = std::max(deepest, Base36(*p));
    }
  }
  return Scaled(deepest);
}

int TextHeight() {
  if (!StrokedTextSelected()) return 0;
  return Scaled(registeredFont->CellHeight);
}

Stamp::Stamp(SymbolKind kind, int stars, uint8_t color, void (*draw)(int x, int y))
    : kind_(kind), stars_(stars), color_(color), draw_(draw) {
  constexpr int Cx = 320, Cy = 240;  // far enough from every edge for a whole symbol
  const uint8_t selected = drawColor;
  DrawingRecorder* const set = recorder;
  recorder = nullptr;  // the recording is no part of any drawing a recorder keeps
  std::vector<PixelWrite> writes;
  {
    PixelRecording recording(writes);
    draw(Cx, Cy);
  }
  recorder = set;
  drawColor = selected;
  for (size_t i = 0; i < writes.size(); ++i) {
    bool later = false;
    for (size_t j = i + 1; j < writes.size() && !later; ++j)
      later = writes[j].X == writes[i].X && writes[j].Y == writes[i].Y;
    if (later) continue;
    const int dx = writes[i].X - Cx, dy = writes[i].Y - Cy;
    pixels_.push_back({static_cast<int16_t>(dx), static_cast<int16_t>(dy), writes[i].Color});
    batchPixels_.push_back({dy * GraphicsWidth + dx, static_cast<int16_t>(dx), writes[i].Color});
    left_ = std::min(left_, dx);
    right_ = std::max(right_, dx);
    top_ = std::min(top_, dy);
    bottom_ = std::max(bottom_, dy);
  }
  // Each pixel is written once, so their order is free: row by row, left to right, the
  // writes of one row fall on the same bytes of the cache one after another.
  std::sort(batchPixels_.begin(), batchPixels_.end(),
            [](const BatchPixel& a, const BatchPixel& b) { return a.Offset < b.Offset; });
  rowStarts_.assign(static_cast<size_t>(bottom_ - top_) + 2, 0);
  for (const BatchPixel& p : batchPixels_) {
    const int row = (p.Offset - p.DX) / GraphicsWidth;
    ++rowStarts_[static_cast<size_t>(row - top_) + 1];
  }
  for (size_t r = 1; r < rowStarts_.size(); ++r) rowStarts_[r] += rowStarts_[r - 1];
}

void PutStampsInRows(std::span<const Stamp> stamps, std::span<const PlacedStamp> placed,
                     int firstRow, int endRow) {
  uint8_t* const batch = detail::pixelBatch;
  for (const PlacedStamp& at : placed) {
    const Stamp& stamp = stamps[at.Index];
    if (at.Y + stamp.top_ >= firstRow && at.Y + stamp.bottom_ < endRow &&
        stamp.WhollyOnScreen(at.X, at.Y)) {
      stamp.CopyIntoBatch(at.X, at.Y);  // as most are
      continue;
    }
    const Stamp::BatchPixel* const pixels = stamp.batchPixels_.data();
    const ptrdiff_t centre = static_cast<ptrdiff_t>(at.Y) * GraphicsWidth + at.X;
    const int top = std::max(at.Y + stamp.top_, firstRow);
    const int bottom = std::min(at.Y + stamp.bottom_, endRow - 1);
    if (top > bottom) continue;
    // The pixels of the rows Top to Bottom follow one another, as they are in row order.
    const size_t begin = stamp.rowStarts_[static_cast<size_t>(top - at.Y - stamp.top_)];
    const size_t end = stamp.rowStarts_[static_cast<size_t>(bottom - at.Y - stamp.top_) + 1];
    if (at.X + stamp.left_ >= 0 && at.X + stamp.right_ < GraphicsWidth) {
      for (size_t i = begin; i < end; ++i) batch[centre + pixels[i].Offset] = pixels[i].Color;
      continue;
    }
    for (size_t i = begin; i < end; ++i) {
      const int x = at.X + pixels[i].DX;
      if (x >= 0 && x < GraphicsWidth) batch[centre + pixels[i].Offset] = pixels[i].Color;
    }
  }
}

void PutStampWithChecks(const Stamp& stamp, int x, int y) {
  if (recorder && recorder->WantsStrokes()) {
    stamp.draw_(x, y);
    return;
  }
  if (recorder) recorder->Symbol(stamp.kind_, stamp.stars_, x, y, stamp.color_);
  if (detail::pixelBatch && !detail::pixelRecording && stamp.WhollyOnScreen(x, y)) {
    stamp.CopyIntoBatch(x, y);  // as without a recorder
    return;
  }
  for (const PixelWrite& p : stamp.pixels_) WritePixel(x + p.X, y + p.Y, p.Color);
}

}  // namespace platform
