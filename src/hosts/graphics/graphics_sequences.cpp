/*
 * Builds the escape sequences that place a picture: AtCell puts a cursor move before the sequence,
 * and inside tmux Passthrough wraps both in one string that ends with ESC and a backslash.
 */
#include "hosts/graphics/graphics_sequences.h"

namespace hosts {

std::string Passthrough(const std::string& sequence, bool inTmux) {
  if (!inTmux) return sequence;
  std::string wrapped = "\x1bPtmux;";
  for (char c : sequence) {
    if (c == '\x1b') wrapped += '\x1b';
    wrapped += c;
  }
  return wrapped + "\x1b\\";
}

std::string AtCell(int column, int row, const std::string& sequence, bool inTmux) {
  // Terminal positions count from 1 with the row first, so column 4, row 2 gives ESC[3;5H.
  const std::string move = column == 0 && row == 0 ? std::string("\x1b[H")
                                                   : "\x1b[" + std::to_string(row + 1) + ";" +
                                                         std::to_string(column + 1) + "H";
  return inTmux ? move + Passthrough(move + sequence, true) : move + sequence;
}

}  // namespace hosts
