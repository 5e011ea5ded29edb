// Asking the terminal what it can show, with a hard timeout; never guessing from names
// alone. The questions end with DA1 (primary device attributes), which every terminal
// answers, so the wait ends as soon as the answers are in. The replies are read by the key
// decoder, which also takes the keys typed meanwhile.
#pragma once

#include <sys/ioctl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/graphics/graphics_placement.h"
#include "hosts/input/key_decoder.h"

namespace hosts {

// What the replies said.
struct ProbeAnswers {
  bool SawDa1 = false;
  bool SixelInDa1 = false;
  bool KittyGraphics = false;    // the kitty graphics query was answered OK
  bool PixelMouse = false;       // mode 1016 is known (set or reset)
  bool PaletteAnswered = false;  // OSC 4 told colour 15
  int CellWidth = 0, CellHeight = 0;          // CSI 16 t: one cell in pixels
  int TextAreaWidth = 0, TextAreaHeight = 0;  // CSI 14 t: the window's text area in pixels
  std::string TerminalName;  // XTVERSION, e.g. "kitty(0.26.5)"
};

// Takes one reply event's text into Answers; false when it answers none of our questions.
bool TakeProbeReply(std::string_view reply, ProbeAnswers& answers);

// The graphics questions: kitty graphics, the cell size (when AskCellSize: the cell and the
// text area, since some terminals answer only one of them), mode 1016 and the terminal's
// name, then DA1. Inside tmux the graphics questions go to the outer terminal through
// passthrough; the mouse questions and DA1 go to tmux itself, which sends the mouse reports
// and answers DA1 at once. tmux keeps the outer terminal's answers to itself, so waiting for
// a DA1 sent through would only wait out the timeout.
std::string GraphicsProbeQueries(bool inTmux, bool askCellSize);
// The colour question: does the terminal know colour 15 (OSC 4), then DA1.
std::string ColorProbeQueries();

// Sends Queries through WriteAll and reads the answers until DA1 or TimeoutMs. Keys and
// mouse reports typed meanwhile go to Typed; a sequence cut off by the timeout stays in the
// decoder, which goes on with it. The terminal must be in raw mode.
ProbeAnswers RunTerminalProbe(int ttyIn, int ttyOut, const std::string& queries, int timeoutMs,
                              KeyDecoder& decoder, std::vector<InputEvent>& typed);

// STERNKAT_GRAPHICS: "kitty", "sixel", "blocks" or "text"; nothing for anything else.
std::optional<PixelProtocol> ForcedPixelProtocol(const char* value);

// The cell size in pixels from what the terminal tells: the window size's pixel fields, else
// the reported cell, else the reported text area over the window's cells; 0x0 when none of
// them is plausible.
void CellSizeFromReports(const winsize& size, const ProbeAnswers& answers, int& cellWidth,
                         int& cellHeight);

// The whole graphics probe: cell size from the window size or the terminal, protocol from
// the replies unless Forced (the text map when none names a pixel protocol), pixel mouse
// and where its reports count from.
TerminalGraphicsCaps ProbeTerminalGraphics(int ttyIn, int ttyOut, int timeoutMs,
                                           std::optional<PixelProtocol> forced, KeyDecoder& decoder,
                                           std::vector<InputEvent>& typed);

}  // namespace hosts
