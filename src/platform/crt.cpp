// The text console on the 80x25 cell buffer.
#include "platform/crt.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

namespace {
TextCell screen[ScreenColumns * ScreenRows];
// Window corners and cursor, absolute and 1-based.
int windowLeft = 1, windowTop = 1, windowRight = ScreenColumns, windowBottom = ScreenRows;
// Whatever moves the cursor below leaves it inside the window, so PutGlyph can index the buffer
// without a check.
int cursorColumn = 1, cursorRow = 1;
bool brightBackgrounds = false;
uint64_t changes = 0;

void ClearCells(int row, int fromColumn, int toColumn) {
  for (int c = fromColumn; c <= toColumn; ++c) CellAt(c, row) = TextCell{' ', TextAttr};
}

// Moves the window's contents up one row and clears its last row.
void ScrollWindowUp() {
  // Top down, so each row is read before it is overwritten; a window of one row copies nothing.
  for (int row = windowTop; row < windowBottom; ++row)
    for (int c = windowLeft; c <= windowRight; ++c) CellAt(c, row) = CellAt(c, row + 1);
  ClearCells(windowBottom, windowLeft, windowRight);
}

void LineFeed() {
  if (cursorRow < windowBottom)
    ++cursorRow;
  else
    ScrollWindowUp();
}

void PutGlyph(uint8_t ch) {
  CellAt(cursorColumn, cursorRow) = TextCell{ch, TextAttr};
  // The wrap follows the glyph at once: in the full window, a character written at column 80 of
  // row 25 already scrolls the screen.
  if (++cursorColumn > windowRight) {
    cursorColumn = windowLeft;
    LineFeed();
  }
}
}  // namespace

uint8_t TextAttr = 0x07;

TextCell* TextBuffer() { return screen; }

void TextColor(uint8_t color) {
  // Bit 7 is taken from color, not kept: 1Eh with color 8Ch gives 10h | 8Ch = 9Ch.
  TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | (color & 0x8F));
}

void TextBackground(uint8_t color) {
  TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | ((color & 0x07) << 4));
}

void Window(int left, int top, int right, int bottom) {
  // The corners are tested before one is stored, so a rejected call leaves window and cursor as
  // they were.
  if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right ||
      top > bottom)
    return;
  windowLeft = left;
  windowTop = top;
  windowRight = right;
  windowBottom = bottom;
  cursorColumn = left;
  cursorRow = top;
  ++changes;
}

int WindowLeft() { return windowLeft; }
int WindowTop() { return windowTop; }
int WindowRight() { return windowRight; }
int WindowBottom() { return windowBottom; }

void ClrScr() {
  for (int row = windowTop; row <= windowBottom; ++row) ClearCells(row, windowLeft, windowRight);
  cursorColumn = windowLeft;
  cursorRow = windowTop;
  ++changes;
}

void ClrEol() {
  ClearCells(cursorRow, cursorColumn, windowRight);
  ++changes;
}

void GotoXY(int x, int y) {
  // Both origins are 1, hence the - 1: in a window starting at column 39, x = 5 is column 43.
  int column = windowLeft + x - 1, row = windowTop + y - 1;
  if (x < 1 || y < 1 || column > windowRight || row > windowBottom) return;
  cursorColumn = column;
  cursorRow = row;
  ++changes;
}

int WhereX() { return cursorColumn - windowLeft + 1; }
int WhereY() { return cursorRow - windowTop + 1; }

void Write(std::string_view text) {
  for (char c : text) PutGlyph(static_cast<uint8_t>(c));
  ++changes;
}

void WriteLn(std::string_view text) {
  Write(text);
  // Text that ends exactly at the right edge has already wrapped in Write, so this line feed moves
  // down a second time.
  cursorColumn = windowLeft;
  LineFeed();
  ++changes;
}

int CursorColumn() { return cursorColumn; }
int CursorRow() { return cursorRow; }

bool BrightBackgrounds() { return brightBackgrounds; }
void SetBrightBackgrounds(bool bright) {
  brightBackgrounds = bright;
  ++changes;
}

uint64_t TextChanges() { return changes; }
void MarkTextChanged() { ++changes; }

void ResetTextScreen() {
  TextAttr = 0x07;
  std::fill(std::begin(screen), std::end(screen), TextCell{' ', 0x07});
  windowLeft = windowTop = 1;
  windowRight = ScreenColumns;
  windowBottom = ScreenRows;
  cursorColumn = cursorRow = 1;
  brightBackgrounds = false;
  // The count runs on instead of returning to 0, so a host comparing it with its last value sees
  // the reset.
  ++changes;
}

std::string RowAsUtf8(int row) {
  std::string out;
  // CellAt checks no bounds, so row must lie in 1..25.
  for (int c = 1; c <= ScreenColumns; ++c) AppendUtf8(out, Cp437ToUnicode(CellAt(c, row).Char));
  return out;
}

}  // namespace platform
