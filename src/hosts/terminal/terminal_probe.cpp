// The start-up and graphics probes of the terminal.
#include "hosts/terminal/terminal_probe.h"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "hosts/graphics/graphics_sequences.h"
#include "hosts/output/tty_io.h"

namespace hosts {

namespace {

// Both query strings end with this, because RunTerminalProbe stops reading once the answer to it
// sets SawDa1; a question placed after it could go unanswered.
constexpr std::string_view Da1Query = "\x1b[c";

// Empty fields are kept: the loop runs one step past the end to push the last field, so "6;20;10"
// gives three parts and an empty text gives one empty part. The parts are views into the caller's
// text and must not outlive it.
std::vector<std::string_view> SplitParams(std::string_view params) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= params.size(); ++i) {
    if (i == params.size() || params[i] == ';') {
      parts.push_back(params.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The std::string copy supplies the terminating null that atoi needs and a string_view does not
// promise. Text without a leading number gives 0, which PlausibleCell turns down.
int Number(std::string_view text) { return std::atoi(std::string(text).c_str()); }

bool PlausibleCell(int width, int height) {
  return width >= 2 && width <= 256 && height >= 4 && height <= 512;
}

// A CSI reply: ESC [, parameters, intermediates, final.
bool TakeCsiReply(std::string_view body, char final, ProbeAnswers& answers) {
  if (final == 'c' && !body.empty() && body[0] == '?') {
    answers.SawDa1 = true;
    // Attributes are compared as whole fields, so "?62;4" reports sixel while "?64" does not.
    for (std::string_view attribute : SplitParams(body.substr(1))) {
      if (attribute == "4") answers.SixelInDa1 = true;
    }
    return true;
  }
  if (final == 't') {
    std::vector<std::string_view> parts = SplitParams(body);
    // Height comes before width in both size reports: "6;20;10" is a cell 20 pixels high and 10
    // wide.
    if (parts.size() == 3 && parts[0] == "6") {
      answers.CellHeight = Number(parts[1]);
      answers.CellWidth = Number(parts[2]);
      return true;
    }
    if (parts.size() == 3 && parts[0] == "4") {
      answers.TextAreaHeight = Number(parts[1]);
      answers.TextAreaWidth = Number(parts[2]);
      return true;
    }
  }
  if (final == 'y' && body.rfind("?1016;", 0) == 0 && body.back() == '$') {
    // Drops the six-character prefix and the closing '$': "?1016;2$" has 8 characters, so one is
    // taken, "2". The '$' checked above makes the body at least 7 long, so the subtraction cannot
    // wrap.
    std::string_view state = body.substr(6, body.size() - 7);
    answers.PixelMouse = state == "1" || state == "2";  // set or reset: the mode exists
    return true;
  }
  return false;
}

}  // namespace

bool TakeProbeReply(std::string_view reply, ProbeAnswers& answers) {
  // The minimum of three bytes also keeps size() - 3 in the CSI case below from wrapping.
  if (reply.size() < 3 || reply[0] != '\x1b') return false;
  // Control strings end in BEL or ESC backslash.
  std::string_view body = reply.substr(2);
  if (!body.empty() && body.back() == '\a') {
    body.remove_suffix(1);
  } else if (body.size() >= 2 && body.substr(body.size() - 2) == "\x1b\\") {
    body.remove_suffix(2);
  }
  switch (reply[1]) {
    // Cut from the whole reply, not from body, since a CSI sequence ends in its final byte and has
    // no terminator to strip.
    case '[': return TakeCsiReply(reply.substr(2, reply.size() - 3), reply.back(), answers);
    case '_':
      if (body.rfind("Gi=31", 0) != 0) return false;
      {
        // The verdict follows the first semicolon: "Gi=31;OK" sets the flag, any other text or no
        // semicolon clears it.
        const size_t semicolon = body.find(';');
        answers.KittyGraphics =
            semicolon != std::string_view::npos && body.substr(semicolon + 1, 2) == "OK";
      }
      return true;
    case 'P':
      if (body.rfind(">|", 0) != 0) return false;
      answers.TerminalName = body.substr(2);
      return true;
    case ']':
      if (body.rfind("4;15;", 0) != 0) return false;
      answers.PaletteAnswered = true;
      return true;
    default: return false;
  }
}

std::string GraphicsProbeQueries(bool inTmux, bool askCellSize) {
  // The id i=31 must match the prefix TakeProbeReply looks for, or the answer is dropped.
  std::string queries = Passthrough("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", inTmux);
  if (askCellSize) queries += Passthrough("\x1b[16t\x1b[14t", inTmux);
  queries += "\x1b[?1016$p\x1b[>0q";
  return queries + std::string(Da1Query);
}

std::string ColorProbeQueries() { return "\x1b]4;15;?\x1b\\" + std::string(Da1Query); }

ProbeAnswers RunTerminalProbe(int ttyIn, int ttyOut, const std::string& queries, int timeoutMs,
                              KeyDecoder& decoder, std::vector<InputEvent>& typed) {
  WriteAll(ttyOut, queries.data(), queries.size());
  ProbeAnswers answers;
  // Fixed once before the loop, so typed keys, partial replies and interrupted calls do not extend
  // the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<InputEvent> events;
  while (!answers.SawDa1) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    // select overwrites the set and may change the timeout, so both are built anew on each pass.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ttyIn, &readable);
    // Splits the microseconds left: 1250000 becomes 1 second and 250000 microseconds.
    timeval wait{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
    const int ready = select(ttyIn + 1, &readable, nullptr, nullptr, &wait);
    if (ready < 0 && errno == EINTR) continue;
    // Zero means the time ran out; the answers gathered so far are still returned.
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = read(ttyIn, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    events.clear();
    DecodeBytes(decoder, std::string_view(buffer, static_cast<size_t>(n)), events);
    for (InputEvent& event : events) {
      if (event.What != InputEvent::Type::Reply) {
        typed.push_back(std::move(event));
      } else {
        TakeProbeReply(event.Reply, answers);  // a late reply to something else is dropped
      }
    }
  }
  return answers;
}

// A null value counts as empty and gives nullopt; names must match exactly, in lower case.
std::optional<PixelProtocol> ForcedPixelProtocol(const char* value) {
  const std::string name = value ? value : "";
  if (name == "kitty") return PixelProtocol::Kitty;
  if (name == "sixel") return PixelProtocol::Sixel;
  if (name == "blocks") return PixelProtocol::Blocks;
  if (name == "text") return PixelProtocol::Text;
  return std::nullopt;
}

void CellSizeFromReports(const winsize& size, const ProbeAnswers& answers, int& cellWidth,
                         int& cellHeight) {
  cellWidth = cellHeight = 0;
  // The columns and rows are divisors below.
  if (size.ws_col == 0 || size.ws_row == 0) return;
  auto take = [&](int width, int height) {
    // A nonzero width marks a size already found, so the first plausible source wins and the order
    // of the calls below is the order of preference.
    if (cellWidth != 0 || !PlausibleCell(width, height)) return;
    cellWidth = width;
    cellHeight = height;
  };
  // 800x480 pixels over 80 columns and 24 rows give a 10x20 cell; pixel fields left at 0 give 0x0,
  // which is turned down.
  take(size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row);
  take(answers.CellWidth, answers.CellHeight);
  take(answers.TextAreaWidth / size.ws_col, answers.TextAreaHeight / size.ws_row);
}

TerminalGraphicsCaps ProbeTerminalGraphics(int ttyIn, int ttyOut, int timeoutMs,
                                           std::optional<PixelProtocol> forced, KeyDecoder& decoder,
                                           std::vector<InputEvent>& typed) {
  TerminalGraphicsCaps caps;
  const char* tmux = std::getenv("TMUX");
  caps.InTmux = tmux && *tmux;
  winsize size{};
  if (ioctl(ttyOut, TIOCGWINSZ, &size) != 0) size = winsize{};
  // With empty answers only the window size can give a cell, so a width still 0 here is what makes
  // the queries ask for it.
  CellSizeFromReports(size, ProbeAnswers{}, caps.CellWidthPx, caps.CellHeightPx);
  const ProbeAnswers answers =
      RunTerminalProbe(ttyIn, ttyOut, GraphicsProbeQueries(caps.InTmux, caps.CellWidthPx == 0),
                       timeoutMs, decoder, typed);
  // Starts over with the answers added; a size found the first time comes out the same, as the
  // window size is tried first.
  CellSizeFromReports(size, answers, caps.CellWidthPx, caps.CellHeightPx);
  caps.SgrPixelMouse = answers.PixelMouse;
  // xterm defines pixel reports as counted from 1, as cells are; kitty counts from 0.
  caps.PixelOrigin = answers.TerminalName.rfind("kitty", 0) == 0 ? 0 : 1;
  // A forced protocol replaces only this choice: the probe has already run, so cell size, pixel
  // mouse and origin still come from the terminal. Otherwise kitty is preferred when sixel is
  // reported too.
  if (forced) {
    caps.Protocol = *forced;
  } else if (answers.KittyGraphics) {
    caps.Protocol = PixelProtocol::Kitty;
  } else if (answers.SixelInDa1) {
    caps.Protocol = PixelProtocol::Sixel;
  } else {
    caps.Protocol = PixelProtocol::Text;  // no pixels: the map in character cells
  }
  return caps;
}

}  // namespace hosts
