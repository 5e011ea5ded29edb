// Showing the 640x480 graphics screen in a terminal: the probe of what the terminal can
// show, the frames in kitty graphics, sixel or half blocks, and the mouse mapping back.
#include "hosts/terminal_graphics.h"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "imaging/base64.h"
#include "imaging/png_encoder.h"

namespace hosts {

namespace {

constexpr int ScreenW = platform::GraphicsWidth;
constexpr int ScreenH = platform::GraphicsHeight;
// The id under which kitty keeps our picture; each frame replaces the image of that id.
constexpr int KittyImageId = 6404;
// Half blocks stop getting finer here: each cell keeps at least 2x2 source pixels per half,
// which also keeps the mouse mapping an exact inverse of the rendering.
constexpr int MaxBlockColumns = ScreenW / 2;
constexpr int MaxBlockRows = ScreenH / 4;

// Graphics sequences for the outer terminal go through tmux's passthrough, every ESC doubled.
std::string Passthrough(const std::string& sequence, bool inTmux) {
  if (!inTmux) return sequence;
  std::string wrapped = "\x1bPtmux;";
  for (char c : sequence) {
    if (c == '\x1b') wrapped += '\x1b';
    wrapped += c;
  }
  return wrapped + "\x1b\\";
}

// Pixel pictures are drawn at the cursor: put it top-left, for tmux and for the terminal
// outside it, whose cursor tmux places as it likes.
std::string HomeCursor(bool inTmux) {
  return inTmux ? "\x1b[H" + Passthrough("\x1b[H", true) : "\x1b[H";
}

// ---- probe -------------------------------------------------------------------------------

struct ProbeReplies {
  bool KittyOk = false;
  bool SixelInDa1 = false;
  bool SawDa1 = false;
  bool PixelMouse = false;
  int CellW = 0, CellH = 0;
};

std::vector<std::string> SplitParams(const std::string& params) {
  std::vector<std::string> parts(1);
  for (char c : params) {
    if (c == ';') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// One complete CSI sequence: a reply the probe asked for, or else a key (false).
bool TakeCsiReply(const std::string& params, const std::string& intermediates, char final,
                  ProbeReplies& replies) {
  if (final == 'c' && intermediates.empty() && !params.empty() && params[0] == '?') {
    replies.SawDa1 = true;
    for (const std::string& attribute : SplitParams(params.substr(1))) {
      if (attribute == "4") replies.SixelInDa1 = true;
    }
    return true;
  }
  if (final == 't' && intermediates.empty()) {
    std::vector<std::string> parts = SplitParams(params);
    if (parts.size() == 3 && parts[0] == "6") {
      replies.CellH = std::atoi(parts[1].c_str());
      replies.CellW = std::atoi(parts[2].c_str());
      return true;
    }
  }
  if (final == 'y' && intermediates == "$" && params.rfind("?1016;", 0) == 0) {
    std::string state = params.substr(6);
    replies.PixelMouse = state == "1" || state == "2";  // set or reset: the mode exists
    return true;
  }
  return false;
}

// Takes the replies off the front of Pending; everything else goes to Leftover in order.
// A sequence cut off at the end stays in Pending until more bytes come.
void ConsumeReplies(std::string& pending, ProbeReplies& replies, std::string& leftover) {
  size_t pos = 0;
  while (pos < pending.size()) {
    if (pending[pos] != '\x1b') {
      leftover += pending[pos++];
      continue;
    }
    if (pos + 1 >= pending.size()) break;
    char kind = pending[pos + 1];
    if (kind == '_' || kind == 'P') {  // APC or DCS string, up to ESC backslash
      size_t end = pending.find("\x1b\\", pos + 2);
      if (end == std::string::npos) break;
      std::string body = pending.substr(pos + 2, end - pos - 2);
      if (kind == '_' && body.rfind("Gi=31", 0) == 0) {
        size_t semicolon = body.find(';');
        replies.KittyOk = semicolon != std::string::npos && body.compare(semicolon + 1, 2, "OK") == 0;
      }
      pos = end + 2;
      continue;
    }
    if (kind != '[') {  // Alt+key or a lone Esc typed meanwhile
      leftover += pending[pos++];
      continue;
    }
    size_t at = pos + 2;
    std::string params, intermediates;
    while (at < pending.size() && pending[at] >= 0x30 && pending[at] <= 0x3F) params += pending[at++];
    while (at < pending.size() && pending[at] >= 0x20 && pending[at] <= 0x2F) intermediates += pending[at++];
    if (at >= pending.size()) break;
    char final = pending[at];
    if (final < 0x40 || final > 0x7E) {  // not a sequence after all
      leftover += pending[pos++];
      continue;
    }
    if (!TakeCsiReply(params, intermediates, final, replies)) {
      leftover.append(pending, pos, at + 1 - pos);
    }
    pos = at + 1;
  }
  pending.erase(0, pos);
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool PlausibleCell(int width, int height) {
  return width >= 2 && width <= 256 && height >= 4 && height <= 512;
}

// ---- pictures ----------------------------------------------------------------------------

int Luminance(platform::Rgb c) { return 299 * c.R + 587 * c.G + 114 * c.B; }

// Reduces the picture to Width x Height pixels. Each output pixel stands for a block of
// source pixels and takes its most frequent colour other than the background 0 (the
// brighter one on a tie), so one-pixel lines and small symbols survive the reduction.
std::vector<uint8_t> ReducePicture(const GraphicsPicture& picture, int width, int height) {
  if (width == ScreenW && height == ScreenH) return picture.Pixels;
  std::vector<uint8_t> reduced(static_cast<size_t>(width) * height);
  std::vector<int> columnOf(ScreenW);
  for (int x = 0; x < ScreenW; ++x) columnOf[x] = x * width / ScreenW;
  std::vector<std::array<int, 16>> counts(width);
  int y = 0;
  for (int row = 0; row < height; ++row) {
    for (auto& c : counts) c.fill(0);
    for (; y < ScreenH && y * height / ScreenH == row; ++y) {
      const uint8_t* line = &picture.Pixels[static_cast<size_t>(y) * ScreenW];
      for (int x = 0; x < ScreenW; ++x) ++counts[columnOf[x]][line[x] & 15];
    }
    for (int column = 0; column < width; ++column) {
      int best = 0, bestCount = 0;
      for (int c = 1; c < 16; ++c) {
        int n = counts[column][c];
        if (n > bestCount || (n > 0 && n == bestCount &&
                              Luminance(picture.Palette[c]) > Luminance(picture.Palette[best]))) {
          best = c;
          bestCount = n;
        }
      }
      reduced[static_cast<size_t>(row) * width + column] = static_cast<uint8_t>(best);
    }
  }
  return reduced;
}

// The 16 standard VGA colours in BIOS order, for the nearest match of 16-colour output.
constexpr platform::Rgb StandardColors[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

int NearestStandardColor(platform::Rgb c) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = c.R - StandardColors[i].R, dg = c.G - StandardColors[i].G,
         db = c.B - StandardColors[i].B;
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// The SGR sequence for a cell whose foreground shows colour Fg and whose background shows
// Bg. Exact RGB on true colour; otherwise the nearest of the 16 standard colours, sent as
// the text screen sends an attribute of those colours, so 8-colour terminals get bold for a
// bright foreground and the dark half of a bright background.
std::string CellSgr(const GraphicsPicture& picture, int fg, int bg, ColorDepth colors) {
  if (colors == ColorDepth::TrueColor) {
    std::string out = "\x1b[0";
    for (auto [selector, index] : {std::pair{38, fg}, std::pair{48, bg}}) {
      const platform::Rgb c = picture.Palette[index];
      out += ";" + std::to_string(selector) + ";2;" + std::to_string(c.R) + ";" +
             std::to_string(c.G) + ";" + std::to_string(c.B);
    }
    return out + "m";
  }
  const int front = NearestStandardColor(picture.Palette[fg]);
  const int back = NearestStandardColor(picture.Palette[bg]);
  const auto attribute = static_cast<uint8_t>(front | (back & 7) << 4 | (back & 8) << 4);
  return AttributeSgr(attribute, true, colors);
}

// Half blocks: each cell shows two picture pixels, the upper one in the foreground colour of
// the upper half block. Outside UTF-8 that character cannot be sent, so each cell shows one
// pixel as a space in its background colour.
std::string RenderBlocks(const TerminalGraphicsCaps& caps, int columns, int rows,
                         const GraphicsPicture& picture) {
  GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  const int perCell = caps.Utf8 ? 2 : 1;
  std::vector<uint8_t> pixels = ReducePicture(picture, place.Columns, perCell * place.Rows);
  std::array<std::string, 256> sgr;  // by foreground + 16 x background, made when first used
  std::string out;
  out.reserve(static_cast<size_t>(columns) * rows * 12);
  int shownFg = -1, shownBg = -1;
  auto setColors = [&](int fg, int bg) {
    if (fg == shownFg && bg == shownBg) return;
    std::string& sequence = sgr[static_cast<size_t>(fg | bg << 4)];
    if (sequence.empty()) sequence = CellSgr(picture, fg, bg, caps.Colors);
    out += sequence;
    shownFg = fg;
    shownBg = bg;
  };
  for (int row = 0; row < rows; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + ";1H";
    for (int column = 0; column < columns; ++column) {
      int pr = row - place.Row, pc = column - place.Column;
      bool inside = pr >= 0 && pr < place.Rows && pc >= 0 && pc < place.Columns;
      if (!inside) {  // margin: black, whatever the foreground
        setColors(std::max(shownFg, 0), 0);
        out += ' ';
        continue;
      }
      const size_t at = static_cast<size_t>(perCell * pr) * place.Columns + pc;
      if (!caps.Utf8) {
        setColors(std::max(shownFg, 0), pixels[at]);
        out += ' ';
        continue;
      }
      setColors(pixels[at], pixels[at + place.Columns]);
      out += "\xe2\x96\x80";  // upper half block: top pixel in the foreground colour
    }
  }
  return out + "\x1b[0m";
}

void AppendSixelRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!' + std::to_string(count) + sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

std::string RenderSixel(const TerminalGraphicsCaps& caps, int columns, int rows,
                        const GraphicsPicture& picture) {
  GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  const int width = place.Width, height = place.Height;
  std::vector<uint8_t> pixels = ReducePicture(picture, width, height);
  // P2=1: every pixel is painted by the image itself; raster attributes give square pixels.
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int c = 0; c < 16; ++c) {
    platform::Rgb rgb = picture.Palette[c];
    auto percent = [](uint8_t v) { return std::to_string((v * 100 + 127) / 255); };
    out += "#" + std::to_string(c) + ";2;" + percent(rgb.R) + ";" + percent(rgb.G) + ";" +
           percent(rgb.B);
  }
  std::vector<std::vector<uint8_t>> masks(16, std::vector<uint8_t>(width));
  for (int band = 0; band * 6 < height; ++band) {
    bool used[16] = {};
    for (auto& m : masks) std::fill(m.begin(), m.end(), 0);
    for (int k = 0; k < 6 && band * 6 + k < height; ++k) {
      const uint8_t* line = &pixels[static_cast<size_t>(band * 6 + k) * width];
      for (int x = 0; x < width; ++x) {
        masks[line[x]][x] = static_cast<uint8_t>(masks[line[x]][x] | (1 << k));
        used[line[x]] = true;
      }
    }
    for (int c = 0; c < 16; ++c) {
      if (!used[c]) continue;
      out += "#" + std::to_string(c);
      int last = width;
      while (last > 0 && masks[c][last - 1] == 0) --last;  // trailing empty columns add nothing
      for (int x = 0; x < last;) {
        int run = 1;
        while (x + run < last && masks[c][x + run] == masks[c][x]) ++run;
        AppendSixelRun(out, static_cast<char>(63 + masks[c][x]), run);
        x += run;
      }
      out += '$';
    }
    out += '-';
  }
  out += "\x1b\\";
  return HomeCursor(caps.InTmux) + Passthrough(out, caps.InTmux);
}

std::string RenderKitty(const TerminalGraphicsCaps& caps, int columns, int rows,
                        const GraphicsPicture& picture) {
  GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  std::string payload = imaging::Base64(EncodeGraphicsPng(picture));
  constexpr size_t ChunkSize = 4096;
  // q=2: no replies; C=1: the cursor stays; the same image and placement id replace the
  // previous frame; c/r scale it onto the cells chosen for 4:3.
  std::string out = HomeCursor(caps.InTmux);
  for (size_t at = 0; at < payload.size(); at += ChunkSize) {
    bool more = at + ChunkSize < payload.size();
    std::string keys;
    if (at == 0) {
      keys = "a=T,f=100,i=" + std::to_string(KittyImageId) + ",p=1,q=2,C=1,c=" +
             std::to_string(place.Columns) + ",r=" + std::to_string(place.Rows) + ",";
    }
    keys += more ? "m=1" : "m=0";
    out += Passthrough("\x1b_G" + keys + ";" + payload.substr(at, ChunkSize) + "\x1b\\", caps.InTmux);
  }
  return out;
}

bool SameCursor(const platform::MouseCursorView& a, const platform::MouseCursorView& b) {
  return a.Visible == b.Visible && a.X == b.X && a.Y == b.Y && a.HotX == b.HotX &&
         a.HotY == b.HotY && std::equal(a.ScreenMask, a.ScreenMask + 16, b.ScreenMask) &&
         std::equal(a.CursorMask, a.CursorMask + 16, b.CursorMask);
}

}  // namespace

TerminalGraphicsCaps ProbeTerminalGraphics(int ttyIn, int ttyOut, int timeoutMs,
                                           std::string& leftover) {
  TerminalGraphicsCaps caps;
  const char* tmux = std::getenv("TMUX");
  caps.InTmux = tmux && *tmux;

  winsize size{};
  if (::ioctl(ttyOut, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      PlausibleCell(size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row)) {
    caps.CellWidthPx = size.ws_xpixel / size.ws_col;
    caps.CellHeightPx = size.ws_ypixel / size.ws_row;
  }

  // Graphics questions go to the outer terminal; the mouse question to whoever sends the
  // mouse reports (tmux itself, inside tmux). DA1 comes last: every terminal answers it.
  std::string queries = Passthrough("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", caps.InTmux);
  if (caps.CellWidthPx == 0) queries += Passthrough("\x1b[16t", caps.InTmux);
  queries += "\x1b[?1016$p";
  queries += Passthrough("\x1b[c", caps.InTmux);
  WriteAll(ttyOut, queries);

  ProbeReplies replies;
  std::string pending;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!replies.SawDa1) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ttyIn, &readable);
    timeval wait{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
    int ready = ::select(ttyIn + 1, &readable, nullptr, nullptr, &wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    ssize_t n = ::read(ttyIn, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    ConsumeReplies(pending, replies, leftover);
  }
  leftover += pending;  // a sequence cut off by the timeout was typed, not answered

  if (caps.CellWidthPx == 0 && PlausibleCell(replies.CellW, replies.CellH)) {
    caps.CellWidthPx = replies.CellW;
    caps.CellHeightPx = replies.CellH;
  }
  caps.SgrPixelMouse = replies.PixelMouse;
  if (replies.KittyOk) {
    caps.Protocol = PixelProtocol::Kitty;
  } else if (replies.SixelInDa1) {
    caps.Protocol = PixelProtocol::Sixel;
  }
  return caps;
}

void ComposeMouseCursor(GraphicsPicture& picture, const platform::MouseCursorView& cursor) {
  if (!cursor.Visible) return;
  int left = cursor.X - cursor.HotX, top = cursor.Y - cursor.HotY;
  for (int row = 0; row < 16; ++row) {
    int y = top + row;
    if (y < 0 || y >= ScreenH) continue;
    for (int bit = 0; bit < 16; ++bit) {
      int x = left + bit;
      if (x < 0 || x >= ScreenW) continue;
      uint16_t mask = static_cast<uint16_t>(0x8000u >> bit);
      uint8_t& pixel = picture.Pixels[static_cast<size_t>(y) * ScreenW + x];
      if (!(cursor.ScreenMask[row] & mask)) pixel = 0;
      if (cursor.CursorMask[row] & mask) pixel ^= 15;
    }
  }
}

GraphicsPicture CaptureGraphicsPicture() {
  GraphicsPicture picture;
  for (int y = 0; y < ScreenH; ++y) {
    for (int x = 0; x < ScreenW; ++x) {
      picture.Pixels[static_cast<size_t>(y) * ScreenW + x] = platform::PixelAt(x, y);
    }
  }
  for (int c = 0; c < 16; ++c) picture.Palette[c] = platform::ShownColor(static_cast<uint8_t>(c));
  ComposeMouseCursor(picture, platform::MouseCursorForHost());
  return picture;
}

GraphicsPlacement PlaceGraphics(const TerminalGraphicsCaps& caps, int columns, int rows) {
  GraphicsPlacement place;
  bool cellKnown = caps.CellWidthPx > 0 && caps.CellHeightPx > 0;
  if (cellKnown) {
    place.CellWidth = caps.CellWidthPx;
    place.CellHeight = caps.CellHeightPx;
  }
  const int cw = place.CellWidth, ch = place.CellHeight;
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  if (caps.Protocol == PixelProtocol::Sixel) {
    // Sixel pixels are the terminal's own: shrink to fit, never enlarge. The last row stays
    // free, since a picture reaching it would scroll the screen. Unknown cells: full size.
    int width = ScreenW;
    if (cellKnown) {
      width = std::min({ScreenW, columns * cw, std::max(rows - 1, 1) * ch * 4 / 3});
      width = std::max(4, width / 4 * 4);
    }
    place.Width = width;
    place.Height = width * 3 / 4;
    place.Columns = (place.Width + cw - 1) / cw;
    place.Rows = (place.Height + ch - 1) / ch;
    return place;
  }
  // Kitty and half blocks: a box of whole cells whose sides in pixels are 4:3.
  bool blocks = caps.Protocol == PixelProtocol::Blocks;
  int fitRows = std::min(rows, columns * cw * 3 / (4 * ch));
  if (blocks) fitRows = std::min(fitRows, MaxBlockRows);
  fitRows = std::max(fitRows, 1);
  int fitColumns = std::min(columns, (8 * fitRows * ch + 3 * cw) / (6 * cw));  // rounded
  if (blocks) fitColumns = std::min(fitColumns, MaxBlockColumns);
  fitColumns = std::max(fitColumns, 1);
  place.Columns = fitColumns;
  place.Rows = fitRows;
  if (blocks) {  // centred; kitty's picture sits at the top-left
    place.Column = (columns - fitColumns) / 2;
    place.Row = (rows - fitRows) / 2;
  }
  place.Left = place.Column * cw;
  place.Top = place.Row * ch;
  place.Width = fitColumns * cw;
  place.Height = fitRows * ch;
  return place;
}

std::string RenderGraphicsFrame(const TerminalGraphicsCaps& caps, int columns, int rows,
                                const GraphicsPicture& picture) {
  switch (caps.Protocol) {
    case PixelProtocol::Kitty: return RenderKitty(caps, columns, rows, picture);
    case PixelProtocol::Sixel: return RenderSixel(caps, columns, rows, picture);
    case PixelProtocol::Blocks: break;
  }
  return RenderBlocks(caps, columns, rows, picture);
}

std::string RenderGraphicsFrame(const TerminalGraphicsCaps& caps, int columns, int rows) {
  return RenderGraphicsFrame(caps, columns, rows, CaptureGraphicsPicture());
}

bool GraphicsFrameDue(GraphicsFrameMemo& memo, int columns, int rows) {
  uint64_t changes = platform::GraphicsChanges();
  platform::MouseCursorView cursor = platform::MouseCursorForHost();
  bool due = !memo.Valid || memo.Changes != changes || memo.Columns != columns ||
             memo.Rows != rows || !SameCursor(memo.Cursor, cursor);
  memo = {true, changes, cursor, columns, rows};
  return due;
}

std::string ClearGraphicsFrame(const TerminalGraphicsCaps& caps) {
  std::string out;
  if (caps.Protocol == PixelProtocol::Kitty) {
    out += Passthrough("\x1b_Ga=d,d=A,q=2\x1b\\", caps.InTmux);  // every image, data freed
  }
  return out + "\x1b[0m\x1b[2J\x1b[H";
}

void MapMouseToScreen(const TerminalGraphicsCaps& caps, int columns, int rows, bool pixels,
                      int x, int y, int& screenX, int& screenY) {
  GraphicsPlacement place = PlaceGraphics(caps, columns, rows);
  // The centre of the reported pixel, or of the reported cell, in terminal pixels.
  double px = pixels ? x + 0.5 : (x - 0.5) * place.CellWidth;
  double py = pixels ? y + 0.5 : (y - 0.5) * place.CellHeight;
  int sx = static_cast<int>(std::floor((px - place.Left) * ScreenW / place.Width));
  int sy = static_cast<int>(std::floor((py - place.Top) * ScreenH / place.Height));
  screenX = std::clamp(sx, 0, ScreenW - 1);
  screenY = std::clamp(sy, 0, ScreenH - 1);
}

std::string EncodeGraphicsPng(const GraphicsPicture& picture) {
  std::vector<imaging::PaletteColor> palette;
  for (platform::Rgb c : picture.Palette) palette.push_back({c.R, c.G, c.B});
  return imaging::EncodeIndexedPng(ScreenW, ScreenH, picture.Pixels, palette);
}

}  // namespace hosts
