// SGR colours, glyphs and the changed-cells drawing of the 80x25 text screen.
#include "hosts/output/terminal_output.h"

#include <cctype>
#include <string>

#include "platform/cp437.h"
#include "platform/vga.h"

namespace hosts {
namespace {

using platform::ScreenColumns;
using platform::ScreenRows;
using platform::TextCell;

// ASCII look-alikes: bytes 0-31 (the control-range symbols) and 128-255.
constexpr char LowLookAlikes[33] = " @@v****#o#mfdd*><|!PS-|^v><L-^v";
constexpr char HighLookAlikes[129] =
    "CueaaaaceeeiiiAA"   // 80
    "EeEooouuyOUcLYPf"   // 90
    "aiounNao?--?" "?!<>"  // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "asGpSsutOOOd8oen"   // E0
    "=+><()/~o..vn2# ";  // F0

// BIOS colour order (1 blue, 4 red) to ANSI order (1 red, 4 blue): bits 0 and 2 swap.
int AnsiColor(int bios) { return (bios & 2) | ((bios & 1) << 2) | ((bios & 4) >> 2); }

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

// Continues an SGR sequence the caller has opened, hence the leading semicolon; selector 38 sets
// the foreground, 48 the background. Color indexes StandardColors, so it must stay within 0 to 15.
void AppendRgb(std::string& out, int selector, int color) {
  out += ';';
  AppendNumber(out, selector);
  out += ";2";
  const platform::Rgb rgb = platform::StandardColors[color];
  for (uint8_t part : {rgb.R, rgb.G, rgb.B}) {
    out += ';';
    AppendNumber(out, part);
  }
}

// Takes the column first, but the sequence wants the row first: column 5, row 3 becomes "ESC [ 3 ;
// 5 H". Both count from 1.
void MoveCursor(std::string& out, int column, int row) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

// The attribute as it looks: without bright backgrounds bit 7 means blink, which is never
// shown, so it makes no difference on the terminal.
uint8_t ShownAttribute(uint8_t attribute, bool brightBackgrounds) {
  return brightBackgrounds ? attribute : static_cast<uint8_t>(attribute & 0x7F);
}

struct GlyphTable {
  std::array<std::string, 256> Utf8;
  std::array<std::string, 256> Ascii;
};

// Built once, on the first call, and kept until the program ends, so the views GlyphFor returns
// into its strings stay valid.
const GlyphTable& Glyphs() {
  static const GlyphTable table = [] {
    GlyphTable t;
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      t.Utf8[b] = platform::Cp437Glyph(byte);
      t.Ascii[b] = std::string(1, AsciiLookAlike(byte));
    }
    t.Utf8[0] = " ";
    t.Utf8[255] = " ";  // the no-break space of 255 shows as a blank, as on DOS
    return t;
  }();
  return table;
}

// The same three bytes that both glyph tables show as a space, so text cut as blank had nothing
// visible in it.
bool IsBlank(uint8_t byte) { return byte == ' ' || byte == 0 || byte == 255; }

bool ContainsUtf8(const char* value) {
  std::string text;
  for (const char* c = value; *c; ++c) {
    // The cast matters: tolower is undefined for negative values, which a plain char from 128 up
    // can be.
    text += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
}

}  // namespace

ColorQuestion ColorDepthQuestion(const char* term, const char* colorTerm, int terminfoColors,
                                 const char* override) {
  // An override that matches none of the names below is ignored, and detection goes on as if it
  // were unset.
  const std::string forced = override ? override : "";
  if (forced == "8") return {ColorDepth::Eight, false};
  if (forced == "16") return {ColorDepth::Sixteen, false};
  if (forced == "truecolor" || forced == "24bit") return {ColorDepth::TrueColor, false};
  const std::string colors = colorTerm ? colorTerm : "";
  if (colors == "truecolor" || colors == "24bit") return {ColorDepth::TrueColor, false};
  const std::string name = term ? term : "";
  if (name == "linux") return {ColorDepth::Eight, false};
  if (terminfoColors >= 0 && terminfoColors < 16) {
    // screen passes colours on as its terminfo says, whatever the terminal outside shows.
    const bool screen =
        name == "screen" || name.rfind("screen.", 0) == 0 || name.rfind("screen-", 0) == 0;
    // With TERM=xterm and a count of 8 this gives Eight with a question; screen gets Eight without
    // one. A count of 256 or an unknown one (-1) skips this branch and gives Sixteen.
    return {ColorDepth::Eight, !screen};
  }
  return {ColorDepth::Sixteen, false};
}

bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* value : {lcAll, lcCtype, lang}) {
    // An empty variable counts as unset, and the first one with a value decides alone: LC_ALL=C
    // gives false even when LANG names UTF-8.
    if (value && *value) return ContainsUtf8(value);
  }
  return false;
}

// Attribute 0x1E (foreground 14, background 1) becomes "ESC [0;93;44m" with Sixteen, since
// AnsiColor(6) is 3 and AnsiColor(1) is 4, and "ESC [0;1;33;44m" with Eight.
std::string AttributeSgr(uint8_t attribute, bool brightBackgrounds, ColorDepth colors) {
  const int fg = attribute & 0x0F;
  int bg = (attribute >> 4) & 0x07;
  if (brightBackgrounds && (attribute & 0x80)) bg += 8;
  // The leading 0 resets everything first; otherwise the bold of an earlier bright foreground
  // would carry over into a dark one.
  std::string out = "\x1b[0";
  switch (colors) {
    case ColorDepth::TrueColor:
      AppendRgb(out, 38, fg);
      AppendRgb(out, 48, bg);
      break;
    case ColorDepth::Sixteen:
      out += ';';
      AppendNumber(out, (fg >= 8 ? 90 : 30) + AnsiColor(fg & 7));
      out += ';';
      AppendNumber(out, (bg >= 8 ? 100 : 40) + AnsiColor(bg & 7));
      break;
    case ColorDepth::Eight:
      if (fg >= 8) out += ";1";
      out += ';';
      AppendNumber(out, 30 + AnsiColor(fg & 7));
      out += ';';
      AppendNumber(out, 40 + AnsiColor(bg & 7));  // no bright backgrounds to be had
      break;
  }
  out += 'm';
  return out;
}

std::string_view GlyphFor(uint8_t byte, bool utf8) {
  return utf8 ? Glyphs().Utf8[byte] : Glyphs().Ascii[byte];
}

char AsciiLookAlike(uint8_t byte) {
  if (byte < 32) return LowLookAlikes[byte];
  if (byte == 127) return '^';
  if (byte < 128) return static_cast<char>(byte);
  return HighLookAlikes[byte - 128];
}

// Shown does not record the style, so a caller that changes the colours or the character set must
// reset Shown, or unchanged cells keep their old look.
void RenderTextScreen(ShownScreen& shown, const TextCell* cells, bool brightBackgrounds,
                      int cursorColumn, int cursorRow, const OutputStyle& style,
                      std::string& out) {
  bool drew = false;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const int at = (row - 1) * ScreenColumns + (column - 1);
      const TextCell& cell = cells[at];
      const uint8_t attribute = ShownAttribute(cell.Attr, brightBackgrounds);
      TextCell& old = shown.Cells[at];
      if (shown.Valid && old.Char == cell.Char && old.Attr == attribute) continue;
      if (!drew) {
        out += "\x1b[?25l";  // no cursor wandering over the screen while it is drawn
        drew = true;
      }
      // A run of changed cells needs one move only, as each glyph leaves the cursor on the next
      // cell; a skipped cell or a new row costs another.
      if (shown.CursorColumn != column || shown.CursorRow != row) MoveCursor(out, column, row);
      // Shown.Attribute starts at -1, which no attribute byte equals, so the first cell drawn
      // sends its colours.
      if (shown.Attribute != attribute) {
        out += AttributeSgr(attribute, brightBackgrounds, style.Colors);
        shown.Attribute = attribute;
      }
      out += GlyphFor(cell.Char, style.Utf8);
      old.Char = cell.Char;
      // The masked value is stored, so switching bright backgrounds on redraws just the cells with
      // bit 7 set: 0x9E was kept as 0x1E and now differs.
      old.Attr = attribute;
      // After the last column the terminal's cursor position is not to be trusted.
      shown.CursorColumn = column < ScreenColumns ? column + 1 : 0;
      shown.CursorRow = row;
    }
  }
  shown.Valid = true;
  // Runs even when no cell changed, so a mere cursor move still reaches the terminal. It comes
  // before the cursor is shown again, which then appears in its final place.
  if (shown.CursorColumn != cursorColumn || shown.CursorRow != cursorRow) {
    MoveCursor(out, cursorColumn, cursorRow);
    shown.CursorColumn = cursorColumn;
    shown.CursorRow = cursorRow;
  }
  if (drew) out += "\x1b[?25h";
}

std::string TooSmallNotice(int columns, int rows) {
  const std::string text = "Das Terminal ist zu klein: Sternkat braucht mindestens 80x25 Zeichen (jetzt " +
                           std::to_string(columns) + "x" + std::to_string(rows) + ").";
  std::string out = "\x1b[0m\x1b[2J";
  // Word-wrapped to the width there is, from the top left.
  const size_t width = columns > 0 ? static_cast<size_t>(columns) : 1;
  int row = 1;
  size_t start = 0;
  // Text that does not fit into the rows is dropped, as scrolling would push the start of the
  // notice off the screen.
  while (start < text.size() && row <= (rows > 0 ? rows : 1)) {
    size_t end = start + width;
    if (end >= text.size()) {
      end = text.size();
    } else {
      // The search includes position end itself, so a word that exactly fills the line stays
      // whole: at width 19 the first line is "Das Terminal ist zu". A word longer than the line
      // has no space after start and is cut at the width.
      const size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > start) end = space;
    }
    MoveCursor(out, 1, row++);
    out.append(text, start, end - start);
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return out;
}

std::string ScreenAsText(const TextCell* cells, bool utf8) {
  int lastRow = 0;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      // Only the character counts, not its colour: a blank cell on a coloured background is still
      // blank. Blank rows above the last used one stay as empty lines, and an all-blank screen
      // gives an empty string.
      if (!IsBlank(cells[(row - 1) * ScreenColumns + column].Char)) lastRow = row;
    }
  }
  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    const TextCell* line = cells + (row - 1) * ScreenColumns;
    int length = ScreenColumns;
    while (length > 0 && IsBlank(line[length - 1].Char)) --length;
    for (int column = 0; column < length; ++column) out += GlyphFor(line[column].Char, utf8);
    out += "\r\n";
  }
  return out;
}

}  // namespace hosts
