// The graphics library of the virtual PC: registration of the linked EGA/VGA driver and
// stroked font, opening graphics with adapter detection, closing back to text mode, and
// the drawing operations, all clipped at the screen's edges and drawn into the VGA planes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vga.h"

namespace platform {

// Result codes of the library (GraphResult and the registrations).
namespace grresult {
inline constexpr int Ok = 0, NotDetected = -2, DriverNotFound = -3, InvalidDriver = -4,
                     FontNotFound = -8, InvalidFont = -13;
}

// Drivers and modes.
inline constexpr int DetectDriver = 0;  // InitGraph picks the adapter's best mode
inline constexpr int VgaDriver = 9;
inline constexpr int VgaHiMode = 2;  // 640x480, 16 colours

// Fonts and directions of SetTextStyle.
inline constexpr int DefaultFont = 0, SmallFont = 2;
inline constexpr int HorizontalDirection = 0;

// A driver as linked into the program: checked by its magic and name when registered.
struct GraphicsDriverBlock {
  char Magic[8];  // "SKGDRV\x1A"
  char Name[8];   // "EGAVGA"
  uint16_t HighestMode;
};

// A stroked font as linked into the program. Each glyph is a text: its advance width in
// font units, then polylines separated by blanks, each point two base-36 digits (x, y;
// y downward from the cell's top). A polyline of one point is a dot. At magnification 4
// one font unit is one pixel.
struct StrokedFontBlock {
  char Magic[8];  // "SKFONT\x1A"
  char Name[8];   // "SMALL"
  uint8_t CellHeight;
  const char* const* Glyphs;  // 256 entries, code page 437; none: the missing-glyph box
};

extern const GraphicsDriverBlock EgaVgaDriverBlock;
extern const StrokedFontBlock SmallFontBlock;

// Hands a linked driver or font to the library. Result: the driver or font number (0 or
// more), or a negative result code when the block is no valid driver or font.
int RegisterGraphDriver(const void* block);
int RegisterGraphFont(const void* block);
// Forgets every registration (tests and a fresh start).
void ResetGraphRegistrations();

// Opens graphics: with DetectDriver the adapter (a VGA) is detected and its best mode
// chosen. Needs the registered driver; Path names where drivers would be read from, which
// is never needed. Afterwards the whole screen is the viewport, the colour is white and
// the current position (0,0). Driver and Mode return what was opened.
void InitGraph(int& driver, int& mode, std::string_view path);
void CloseGraph();
// The result of the last operation that can fail, then Ok again.
int GraphResult();
int GetMaxX();
int GetMaxY();

void ClearViewport();  // colour 0, current position (0,0)
void SetColor(uint8_t color);
uint8_t GetColor();
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void PutPixel(int x, int y, uint8_t color);
// Font (registered, or the default font, which draws nothing), direction, magnification.
void SetTextStyle(int font, int direction, int magnification);
// Draws Text (code page 437) with its top-left corner at (X, Y).
void OutTextXY(int x, int y, std::string_view text);
int TextWidth(std::string_view text);
int TextHeight();
// The most rows below a text's top that any glyph of the font reaches.
int TextReach();

// The symbols of the star map's objects, as a recorder learns of them.
enum class SymbolKind : uint8_t {
  PlanetSystem,
  StarSystem,
  NeutronStar,
  Supernova,
  GasCloud,
  BlackHole,
  UnknownStar,
  UnknownMass,
  MegaBlackHole
};

// Receives the drawing operations as they are made, so that the same drawing can be kept
// as vectors beside the pixels. Coordinates are the ones drawn with, before clipping;
// lines include both ends. A text is announced with its cell height, then its glyphs'
// strokes follow as lines (a dot as a line of one point). An object's symbol is announced
// with its kind, centre and colour, then the lines, circles and pixels it is drawn with
// follow.
class DrawingRecorder {
 public:
  virtual ~DrawingRecorder() = default;
  virtual void Clear() = 0;
  virtual void Line(int x1, int y1, int x2, int y2, uint8_t color) = 0;
  virtual void Circle(int x, int y, int radius, uint8_t color) = 0;
  virtual void Pixel(int x, int y, uint8_t color) = 0;
  virtual void Text(int x, int y, std::string_view text, int height, uint8_t color) = 0;
  // Stars: how many stars a star system shows (1 to 4); 0 for the other kinds.
  virtual void Symbol(SymbolKind kind, int stars, int x, int y, uint8_t color) {
    (void)kind, (void)stars, (void)x, (void)y, (void)color;
  }
  // False for a recorder that keeps texts and symbols whole: it is then given no glyph
  // strokes and none of the operations a symbol is drawn with.
  virtual bool WantsStrokes() const { return true; }
};
// Hands every following drawing operation to Recorder as well (none: stop).
void SetDrawingRecorder(DrawingRecorder* recorder);
// Hands the drawing operations to Recorder for as long as it lives, then to the recorder
// that was set before.
class RecordedDrawing {
 public:
  explicit RecordedDrawing(DrawingRecorder& recorder);
  ~RecordedDrawing();
  RecordedDrawing(const RecordedDrawing&) = delete;
  RecordedDrawing& operator=(const RecordedDrawing&) = delete;

 private:
  DrawingRecorder* previous_;
};
// The recorder set, or none.
DrawingRecorder* ActiveDrawingRecorder();

// Announces a symbol to the recorder set (if any) for as long as it lives: what is drawn
// meanwhile is its drawing, and reaches only a recorder that wants strokes.
class SymbolDrawing {
 public:
  SymbolDrawing(SymbolKind kind, int stars, int x, int y, uint8_t color);
  ~SymbolDrawing();
  SymbolDrawing(const SymbolDrawing&) = delete;
  SymbolDrawing& operator=(const SymbolDrawing&) = delete;
};

namespace detail {
extern DrawingRecorder* drawingRecorder;  // the recorder set, or none
}  // namespace detail

// A drawing made once and put down again around other centres, as fast as its pixels can
// be copied: the star map draws a million symbols. Made by running Draw around a centre
// with the pixels it writes kept (only the last write of each pixel, as the rest would be
// overwritten anyway); the drawing colour and the recorder stay as they were.
// A stamp put down around (X, Y): which of a drawing's stamps, and where.
struct PlacedStamp {
  int16_t X, Y;
  uint8_t Index;
};

class Stamp {
 public:
  Stamp(SymbolKind kind, int stars, uint8_t color, void (*draw)(int x, int y));
  // The rows its pixels reach, from the centre's: Top above (0 or less), Bottom below.
  int Top() const { return top_; }
  int Bottom() const { return bottom_; }

 private:
  friend void PutStamp(const Stamp& stamp, int x, int y);
  friend void PutStampWithChecks(const Stamp& stamp, int x, int y);
  friend void PutStampsInRows(std::span<const Stamp> stamps, std::span<const PlacedStamp> placed,
                              int firstRow, int endRow);
  SymbolKind kind_;
  int stars_;
  uint8_t color_;
  void (*draw_)(int x, int y);
  std::vector<PixelWrite> pixels_;  // relative to the centre
  struct BatchPixel {
    int32_t Offset;  // from the centre in a batch, one byte a pixel
    int16_t DX;      // the column's, from the centre
    uint8_t Color;
  };
  std::vector<BatchPixel> batchPixels_;              // the same pixels, row by row
  int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;  // how far the pixels reach
  // Where in BatchPixels the rows from Top on start, and the end after Bottom's.
  std::vector<uint16_t> rowStarts_;

  bool WhollyOnScreen(int x, int y) const {
    return x + left_ >= 0 && x + right_ < GraphicsWidth && y + top_ >= 0 &&
           y + bottom_ < GraphicsHeight;
  }
  // Copies the pixels around (X, Y) into the open batch: no pixel needs its own test.
  void CopyIntoBatch(int x, int y) const {
    uint8_t* const centre = detail::pixelBatch + static_cast<ptrdiff_t>(y) * GraphicsWidth + x;
    // Local copies: a byte written through Centre could otherwise be the stamp's own.
    const BatchPixel* const pixels = batchPixels_.data();
    const size_t count = batchPixels_.size();
    for (size_t i = 0; i < count; ++i) centre[pixels[i].Offset] = pixels[i].Color;
  }
};

// Whether stamps can be put down with PutStampsInRows: a batch is open, and no recorder or
// recording wants to learn of them.
inline bool StampsGoIntoTheBatch() {
  return detail::pixelBatch && !detail::drawingRecorder && !detail::pixelRecording;
}
// Puts Stamps[Index] down around (X, Y) for each of Placed in order, as PutStamp would,
// but writes only the pixels in rows FirstRow to EndRow - 1 (inside the screen). Threads
// may do so at the same time for rows that do not overlap while nothing else draws; the
// picture is then the one that putting all of them down in order on one thread gives.
void PutStampsInRows(std::span<const Stamp> stamps, std::span<const PlacedStamp> placed,
                     int firstRow, int endRow);
// Writes Text into the open batch as OutTextXY draws it in Color, but only its pixels in
// rows FirstRow to EndRow - 1, as PutStampsInRows does for stamps.
void PutTextInRows(int x, int y, std::string_view text, uint8_t color, int firstRow, int endRow);

// Puts the stamp down around (X, Y). A recorder that wants strokes gets the drawing made
// there (Draw runs, and leaves its colour selected); one that keeps symbols whole is told
// of the symbol, and the pixels are copied, the colour left as it is.
void PutStampWithChecks(const Stamp& stamp, int x, int y);
inline void PutStamp(const Stamp& stamp, int x, int y) {
  // No recorder, into a batch, wholly on the screen: no pixel needs its own test. Inline,
  // as a million symbols come this way.
  if (!detail::drawingRecorder && detail::pixelBatch && !detail::pixelRecording &&
      stamp.WhollyOnScreen(x, y)) {
    stamp.CopyIntoBatch(x, y);
    return;  // the batch counts the change when it closes
  }
  PutStampWithChecks(stamp, x, y);
}

}  // namespace platform
