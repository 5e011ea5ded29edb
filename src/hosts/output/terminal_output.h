// The text side of the terminal host's output: SGR colours for text attributes, code page
// 437 glyphs (or ASCII look-alikes), and the bytes that bring the terminal from what it
// shows to what the 80x25 cell buffer holds, changed cells only. Pure functions of their
// arguments, so they are tested without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/crt.h"

namespace hosts {

// How many colours the terminal shows.
enum class ColorDepth {
  Eight,      // 8 colours; bright foregrounds through bold, backgrounds 0-7 only
  Sixteen,    // SGR 30-37/90-97 and 40-47/100-107
  TrueColor,  // the exact VGA colours through 38;2 and 48;2
};

struct OutputStyle {
  ColorDepth Colors = ColorDepth::Sixteen;
  bool Utf8 = true;  // false: ASCII look-alikes only
};

// The depth to use as far as the environment tells, and whether to ask the terminal. In
// order: Override (STERNKAT_COLORS: "8", "16" or "truecolor"), COLORTERM, TERM=linux and
// screen at 8, then the terminfo colour count (negative when unknown). A count below 16
// is asked about: a terminal that answers for colour 15 shows 16 (xterm's TERM=xterm has
// colors#8, yet every xterm shows 16).
struct ColorQuestion {
  ColorDepth Known = ColorDepth::Sixteen;  // the depth unless the terminal is asked
  bool Ask = false;                        // ask: 16 if it answers, 8 if not
};
ColorQuestion ColorDepthQuestion(const char* term, const char* colorTerm, int terminfoColors,
                                 const char* override);
// True when the locale variables (the first one set of LC_ALL, LC_CTYPE, LANG) name UTF-8.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// The SGR sequence for a text attribute (foreground + 16 x background, bit 7 a bright
// background when BrightBackgrounds, otherwise blink, which is never sent).
std::string AttributeSgr(uint8_t attribute, bool brightBackgrounds, ColorDepth colors);
// What the terminal is sent for one character byte.
std::string_view GlyphFor(uint8_t byte, bool utf8);
// The ASCII character that looks most like the byte's glyph.
char AsciiLookAlike(uint8_t byte);

// What the terminal shows as far as our output knows.
struct ShownScreen {
  bool Valid = false;  // false: nothing is known; the next frame draws every cell
  std::array<platform::TextCell, platform::ScreenColumns * platform::ScreenRows> Cells{};
  int Attribute = -1;                 // the SGR state sent last, -1 unknown
  int CursorColumn = 0, CursorRow = 0;  // 1-based; 0 when unknown
};

// Appends to Out the bytes that make the terminal show Cells with the cursor at the given
// place, and records the result in Shown. Appends nothing when nothing changed.
void RenderTextScreen(ShownScreen& shown, const platform::TextCell* cells,
                      bool brightBackgrounds, int cursorColumn, int cursorRow,
                      const OutputStyle& style, std::string& out);

// The screen shown instead of the program's while the terminal is smaller than 80x25.
std::string TooSmallNotice(int columns, int rows);

// The program's text screen as plain text for the terminal after the end: rows 1 to the
// last row that is not blank, trailing blanks cut, each line ended by CR LF.
std::string ScreenAsText(const platform::TextCell* cells, bool utf8);

// Entering and leaving the full-screen mode, with bracketed paste (pasted text comes
// between markers, so none of it counts as typed ahead); mouse reporting on and off.
inline constexpr std::string_view BracketedPasteOnSequence = "\x1b[?2004h";
inline constexpr std::string_view BracketedPasteOffSequence = "\x1b[?2004l";
inline constexpr std::string_view EnterScreenSequence =
    "\x1b[?1049h\x1b[?7l\x1b[?2004h\x1b[0m\x1b[2J\x1b[H";
inline constexpr std::string_view LeaveScreenSequence =
    "\x1b[0m\x1b[?25h\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?2004l"
    "\x1b[?7h\x1b[?1049l";
inline constexpr std::string_view HideCursorSequence = "\x1b[?25l";
inline constexpr std::string_view MouseOnSequence =
    "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
inline constexpr std::string_view PixelMouseOnSequence = "\x1b[?1016h";
inline constexpr std::string_view MouseOffSequence =
    "\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

}  // namespace hosts
