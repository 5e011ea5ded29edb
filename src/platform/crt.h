// The text console: an 80x25 cell buffer with an output window, a cursor and colours,
// with the semantics the screens rely on (wrap at the window's right edge, scroll at
// its bottom, ClrEol to the window's edge). Strings are code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

// One cell of the colour text buffer: the character byte and its attribute byte
// (foreground in bits 0-3, background in bits 4-6, bit 7 blink or bright background).
struct TextCell {
  uint8_t Char = ' ';
  uint8_t Attr = 0x07;
};

// The colour text buffer, row by row, 80 cells per row: the screen as video memory.
// Effects may change attribute bytes here directly.
TextCell* TextBuffer();
inline TextCell& CellAt(int column, int row) {  // 1-based, absolute
  return TextBuffer()[(row - 1) * ScreenColumns + (column - 1)];
}

// The 16 colours of the attribute byte, by their DOS names; the first eight are also the
// backgrounds. The graphics screen's default palette uses the same numbers.
enum Color : uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White
};

// The attribute used for text written and lines cleared from now on.
extern uint8_t TextAttr;

// Sets the foreground (low four bits and the blink bit 7 of Color) keeping the background.
void TextColor(uint8_t color);
// Sets the background (low three bits of Color) keeping foreground and bit 7.
void TextBackground(uint8_t color);

// Restricts output to a window; absolute 1-based corners. Invalid corners are ignored.
void Window(int left, int top, int right, int bottom);
int WindowLeft();
int WindowTop();
int WindowRight();
int WindowBottom();

void ClrScr();  // clears the window in TextAttr, cursor to its top left
void ClrEol();  // clears from the cursor to the window's right edge in TextAttr
void GotoXY(int x, int y);  // window-relative; a place outside the window is ignored
int WhereX();  // window-relative column of the cursor
int WhereY();  // window-relative row of the cursor

// Writes text at the cursor, every byte as its code page 437 glyph: a name read from a
// file may hold any byte, and none of them moves the cursor or sounds. Writing past the
// window's right edge wraps, and moving below its bottom scrolls the window up. WriteLn
// ends the line after the text: the line ends of the program's own texts.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// Absolute 1-based cursor position, for hosts.
int CursorColumn();
int CursorRow();

// After interrupt 10h AX=1003h BL=0, bit 7 of an attribute selects a bright background.
bool BrightBackgrounds();
void SetBrightBackgrounds(bool bright);

// Counts every change of the text buffer or the cursor, so hosts redraw only when needed.
// Code that writes TextBuffer() directly calls MarkTextChanged().
uint64_t TextChanges();
void MarkTextChanged();

// Back to the state at program start: blank screen in light grey on black, full window,
// cursor at the top left, blinking on. For tests and the start of a run.
void ResetTextScreen();

// One row of the screen (1-based) as UTF-8, trailing blanks kept; for snapshots.
std::string RowAsUtf8(int row);

}  // namespace platform
