// Half-block frames, changed cells only.
#include "hosts/graphics/half_block_frames.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/vga.h"

namespace hosts {

namespace {

// A cell's state: foreground + 16 x background, and this bit when it shows a half block
// (a blank shows its background only; its foreground is 0).
constexpr int HalfBlockBit = 0x100;

// Compares squared distances in RGB, which order the colours as the true distances would. On a tie
// the lower index stays; -1 means that nothing was measured yet.
int NearestStandardColor(platform::Rgb c) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const platform::Rgb s = platform::StandardColors[i];
    long dr = c.R - s.R, dg = c.G - s.G, db = c.B - s.B;
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

std::string PaletteSgr(const std::array<platform::Rgb, 16>& palette, int fg, int bg,
                       ColorDepth colors) {
  if (colors == ColorDepth::TrueColor) {
    // The leading 0 clears bold and other attributes left by earlier output before both colours
    // are set.
    std::string out = "\x1b[0";
    for (auto [selector, index] : {std::pair{38, fg}, std::pair{48, bg}}) {
      const platform::Rgb c = palette[static_cast<size_t>(index)];
      out += ";" + std::to_string(selector) + ";2;" + std::to_string(c.R) + ";" +
             std::to_string(c.G) + ";" + std::to_string(c.B);
    }
    return out + "m";
  }
  const int front = NearestStandardColor(palette[static_cast<size_t>(fg)]);
  const int back = NearestStandardColor(palette[static_cast<size_t>(bg)]);
  // Packs both colours as a text attribute: the foreground in bits 0 to 3, the background in bits
  // 4 to 7. Front 14 on back 9 gives 0x9E.
  const auto attribute = static_cast<uint8_t>(front | (back & 7) << 4 | (back & 8) << 4);
  return AttributeSgr(attribute, true, colors);
}

void UpdateHalfBlocks(const TerminalGraphicsCaps& caps, int columns, int rows,
                      const GraphicsPicture& picture, std::vector<int>& cells, std::string& out) {
  const GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  // A half block stacks two pixels in a cell, so the picture is reduced to twice as many rows as
  // cells; a blank shows one.
  const int perCell = caps.Utf8 ? 2 : 1;
  const std::vector<uint8_t> pixels = ReducePicture(picture, place.Columns, perCell * place.Rows);
  const size_t cellCount = static_cast<size_t>(columns) * rows;
  // No state equals -1, so after a change in the number of cells every cell is drawn again. States
  // hold colour indices, not RGB values: a new palette alone marks no cell as changed, and
  // emptying cells forces the redraw.
  if (cells.size() != cellCount) cells.assign(cellCount, -1);
  std::array<std::string, 256> sgr;  // by foreground + 16 x background, made when first used
  // Nothing is assumed about the terminal's colours or cursor at the start, so the first cell
  // drawn sends both.
  int shownFg = -1, shownBg = -1;
  int cursorColumn = -1, cursorRow = -1;
  bool drew = false;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int pr = row - place.Row, pc = column - place.Column;
      const bool inside = pr >= 0 && pr < place.Rows && pc >= 0 && pc < place.Columns;
      int state = 0;  // the margin: a black blank
      if (inside) {
        const size_t at = static_cast<size_t>(perCell * pr) * place.Columns + pc;
        // The lower pixel lies one reduced row further on. Top colour 4 over bottom colour 1 gives
        // 4 + 16 + 0x100 = 0x114.
        state = caps.Utf8 ? (pixels[at] | pixels[at + place.Columns] << 4 | HalfBlockBit)
                          : pixels[at] << 4;
      }
      int& shownState = cells[static_cast<size_t>(row) * columns + column];
      if (shownState == state) continue;
      shownState = state;
      // Printing moves the cursor one cell right, so a run of changed cells needs one move. After
      // the last column the position matches no cell, and the next row begins with its own move
      // instead of relying on line wrap.
      if (cursorRow != row || cursorColumn != column) {
        out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
      }
      const bool halfBlock = state & HalfBlockBit;
      const int bg = (state >> 4) & 15;
      // A blank keeps whatever foreground is set: it shows none.
      const int fg = halfBlock ? state & 15 : std::max(shownFg, 0);
      // Colours are sent only when they differ from the last ones sent in this frame.
      if (fg != shownFg || bg != shownBg) {
        std::string& sequence = sgr[static_cast<size_t>(fg | bg << 4)];
        if (sequence.empty()) sequence = PaletteSgr(picture.Palette, fg, bg, caps.Colors);
        out += sequence;
        shownFg = fg;
        shownBg = bg;
      }
      out += halfBlock ? "\xe2\x96\x80" : " ";  // upper half block: top pixel in the foreground
      cursorRow = row;
      cursorColumn = column + 1;
      drew = true;
    }
  }
  // Resets the colours so that later output does not inherit them; an unchanged frame appends
  // nothing at all.
  if (drew) out += "\x1b[0m";
}

}  // namespace hosts
