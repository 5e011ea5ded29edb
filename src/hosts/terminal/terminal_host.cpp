// The terminal host: the virtual PC on the user's terminal. Keys and mouse reports come from
// /dev/tty (so standard input stays free), the text screen goes out as SGR-coloured cells,
// the graphics screen through the terminal graphics module. Every way out of the program
// gives the terminal back as it was.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/graphics/terminal_graphics.h"
#include "hosts/graphics/text_map_frames.h"
#include "hosts/hosts.h"
#include "hosts/input/key_decoder.h"
#include "hosts/output/terminal_output.h"
#include "hosts/output/tty_io.h"
#include "hosts/terminal/terminal_probe.h"
#include "hosts/terminal/terminal_signals.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/exit_codes.h"
#include "platform/graphics_view.h"
#include "platform/keyboard.h"

#ifdef STERNKAT_HAVE_TERMINFO
// The two terminfo calls needed, declared here so that the terminfo header's many macros
// (columns, lines, ...) stay out of this file.
extern "C" int setupterm(const char* term, int fd, int* errret);
extern "C" int tigetnum(const char* capname);
extern "C" char* tigetstr(const char* capname);
#endif

namespace hosts {
namespace {

using Clock = std::chrono::steady_clock;

// How long the graphics and colour probes may wait for the terminal's answers.
constexpr int GraphicsProbeTimeoutMs = 400;
constexpr int ColorProbeTimeoutMs = 400;
// Shown on the main screen while a report is typed on standard input.
constexpr std::string_view ReportPromptUtf8 =
    "Sternkat liest den Bericht von der Tastatur \xE2\x80\x93 Ende mit Strg-D am Zeilenanfang:\r\n";
constexpr std::string_view ReportPromptAscii =
    "Sternkat liest den Bericht von der Tastatur - Ende mit Strg-D am Zeilenanfang:\r\n";
// Reads taken in one poll at most, so a flood of mouse reports cannot hold the program.
constexpr int MaxReadsPerPoll = 64;
// Bytes that follow the previous ones this closely belong to their burst (pasted or
// quickly typed text split by the terminal or the network); nobody types that fast, and a
// held-down key repeats more slowly.
constexpr int BurstGapMs = 8;

// Colours the terminal claims in its terminfo entry, or -1 when unknown.
int TerminfoColors(int fd) {
#ifdef STERNKAT_HAVE_TERMINFO
  int status = 0;
  if (std::getenv("TERM") == nullptr || setupterm(nullptr, fd, &status) != 0) return -1;
  const int colors = tigetnum("colors");
  return colors >= 0 ? colors : -1;
#else
  (void)fd;
  return -1;
#endif
}

// Keypad-transmit mode's two strings from terminfo, kept for the signal handlers.
void LoadKeypadStrings() {
#ifdef STERNKAT_HAVE_TERMINFO
  for (auto [name, target] : {std::pair{"smkx", keypadOn}, std::pair{"rmkx", keypadOff}}) {
    const char* value = tigetstr(name);
    target[0] = 0;
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) continue;
    if (std::strlen(value) < sizeof keypadOn) std::strcpy(target, value);
  }
#endif
}

int MillisecondsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class TerminalHost : public platform::Host {
 public:
  ~TerminalHost() override;
  bool Open(std::string& error);

  void Present() override;
  void PollInput() override { Pump(0, false); }
  void WaitForInput(int timeoutMs) override;
  void AwaitingInput() override;
  void Sleep(unsigned milliseconds) override;
  bool HasMouse() const override { return mouse_; }
  void GraphicsModeChanged(bool graphicsOpen) override;
  long ReadStandardInput(char* buffer, size_t size) override;
  void StandardInputDone() override;
  void Finish() override;

 private:
  // Reads and delivers what the terminal sends, waiting up to TimeoutMs (negative: no
  // limit); returns early once something was delivered when UntilInput is set. True when
  // something was delivered.
  bool Pump(int timeoutMs, bool untilInput);
  // Hands the events to the platform; the first key goes on the burst of the keys
  // delivered before it when ContinuesBurst is set, the others always.
  bool Deliver(const std::vector<InputEvent>& events, bool continuesBurst = false);
  void HandleWakeups();
  void ChooseColors(int terminfoColors);
  void MeasureTerminal();
  void RedrawAll();
  void Flush();

  KeyDecoder decoder_;
  Clock::time_point lastByte_{};
  OutputStyle style_;
  ShownScreen shown_;
  uint64_t shownChanges_ = 0;
  bool shownBright_ = false;
  std::string out_;
  int columns_ = platform::ScreenColumns, rows_ = platform::ScreenRows;
  bool tooSmall_ = false;
  bool noticeShown_ = false;
  bool mouse_ = true;
  bool graphics_ = false;
  bool probed_ = false;
  TerminalGraphicsCaps caps_;
  GraphicsFrameMemo memo_;
  ShownGraphics shownGraphics_;
  MapDrawingRecorder mapDrawing_;  // the map's drawing, kept for the text map
  bool finished_ = false;
  int hangups_ = 0;
  bool typing_ = false;  // the terminal is handed over for a text typed as standard input
  // For the end-to-end tests (STERNKAT_IDLE_MARK set): the first time the program finds no
  // input after input came, the terminal's title becomes "sternkat-idle-N", N the keys and
  // mouse events taken so far, sent after all that was drawn before.
  bool markWaits_ = std::getenv("STERNKAT_IDLE_MARK") != nullptr;
  bool waitMarked_ = false;
  uint64_t eventsTaken_ = 0;
};

TerminalHost::~TerminalHost() { Finish(); }

// The terminal's raw modes: raw keys, but Ctrl-C and Ctrl-Z keep their signals; no flow
// control, so Ctrl-S and Ctrl-Q arrive as keys; reads never block (select does the waiting).
termios RawModesOf(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Opens /dev/tty with its modes saved, and the pipe through which signal handlers wake
// the host's loop.
bool OpenTerminalDevice(std::string& error) {
  ttyFd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (ttyFd < 0 || tcgetattr(ttyFd, &savedTermios) != 0) {
    error =
        std::string("Kein Terminal gefunden (/dev/tty: ") + std::strerror(errno) +
        "). Sternkat braucht ein Terminal; f\xC3\xBCr Skriptl\xC3\xA4ufe STERNKAT_SCRIPT setzen.";
    if (ttyFd >= 0) close(ttyFd);
    ttyFd = -1;
    return false;
  }
  if (pipe(wakePipe) != 0) {
    error = std::string("Sternkat kann das Terminal nicht einrichten: ") + std::strerror(errno);
    close(ttyFd);
    ttyFd = -1;
    return false;
  }
  for (int fd : wakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

bool TerminalHost::Open(std::string& error) {
  if (!OpenTerminalDevice(error)) return false;
  style_.Utf8 = LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  const int terminfoColors = TerminfoColors(ttyFd);
  if (terminfoColors >= 0) LoadKeypadStrings();
  decoder_.Utf8 = style_.Utf8;
  decoder_.EscapeDelayMs = EscapeDelayFromEnvironment(std::getenv("ESCDELAY"));
  mouse_ = std::getenv("STERNKAT_NO_MOUSE") == nullptr;
  rawTermios = RawModesOf(savedTermios);

  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(RestoreAtExit);
    atExitRegistered = true;
  }
  InstallSignalHandlers();
  terminalWanted = 1;
  TakeTerminal();
  MeasureTerminal();
  ChooseColors(terminfoColors);
  return true;
}

// Terminfo's colour count is a floor: a terminal that answers for colour 15 shows 16.
void TerminalHost::ChooseColors(int terminfoColors) {
  const ColorQuestion question = ColorDepthQuestion(std::getenv("TERM"), std::getenv("COLORTERM"),
                                                    terminfoColors, std::getenv("STERNKAT_COLORS"));
  style_.Colors = question.Known;
  if (!question.Ask) return;
  std::vector<InputEvent> typed;
  lastByte_ = Clock::now();
  const ProbeAnswers answers =
      RunTerminalProbe(ttyFd, ttyFd, ColorProbeQueries(), ColorProbeTimeoutMs, decoder_, typed);
  style_.Colors = answers.PaletteAnswered ? ColorDepth::Sixteen : ColorDepth::Eight;
  Deliver(typed);
}

void TerminalHost::Flush() {
  if (out_.empty()) return;
  WriteRaw(out_);
  out_.clear();
}

void TerminalHost::MeasureTerminal() {
  winsize size{};
  if (ioctl(ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    // A new font size changes the cells: where the window size tells them, the picture
    // follows. (A terminal that tells them only when asked keeps what it told.)
    int cellWidth = 0, cellHeight = 0;
    CellSizeFromReports(size, ProbeAnswers{}, cellWidth, cellHeight);
    if (probed_ && cellWidth > 0) {
      caps_.CellWidthPx = cellWidth;
      caps_.CellHeightPx = cellHeight;
    }
  }
  tooSmall_ = columns_ < platform::ScreenColumns || rows_ < platform::ScreenRows;
}

// Forgets what the terminal shows, so the next Present draws everything afresh.
void TerminalHost::RedrawAll() {
  noticeShown_ = false;
  shown_ = ShownScreen{};
  memo_ = GraphicsFrameMemo{};
  shownGraphics_ = ShownGraphics{};
  // The picture's screen is cleared black, so its margins stay black on a light terminal.
  out_ += graphics_ && probed_ ? ClearGraphicsFrame(caps_) : std::string("\x1b[0m\x1b[2J");
  // The terminal may have been given back meanwhile (Ctrl-Z), which shows its cursor; the
  // picture has none, and the text screen sets it when it is drawn.
  if (graphics_) out_ += HideCursorSequence;
}

void TerminalHost::Present() {
  if (finished_ || !terminalTaken) return;
  if (tooSmall_) {
    if (!noticeShown_) {
      out_ += TooSmallNotice(columns_, rows_);
      noticeShown_ = true;
    }
    Flush();
    return;
  }
  if (graphics_ && platform::GraphicsActive()) {
    // The picture is looked at only when something may have changed it, and sent only
    // where it did change.
    if (GraphicsFrameDue(memo_, columns_, rows_)) {
      if (caps_.Protocol == PixelProtocol::Text) {
        out_ += UpdateTextMapFrame(caps_, columns_, rows_, mapDrawing_.Ops(), ShownPalette(),
                                   memo_.Cursor, shownGraphics_);
      } else {
        out_ += UpdateGraphicsFrame(caps_, columns_, rows_, CaptureGraphicsPlanes(), memo_.Cursor,
                                    shownGraphics_);
      }
    }
    Flush();
    return;
  }
  const uint64_t changes = platform::TextChanges();
  const bool bright = platform::BrightBackgrounds();
  if (shown_.Valid && changes == shownChanges_ && bright == shownBright_) {
    Flush();
    return;
  }
  RenderTextScreen(shown_, platform::TextBuffer(), bright, platform::CursorColumn(),
                   platform::CursorRow(), style_, out_);
  shownChanges_ = changes;
  shownBright_ = bright;
  Flush();
}

// The waits are where an end asked for by SIGHUP or SIGTERM is served: the list is whole.
void TerminalHost::WaitForInput(int timeoutMs) {
  Present();
  Pump(timeoutMs, true);
  platform::ServeEndRequest();
}

void TerminalHost::Sleep(unsigned milliseconds) {
  Present();
  Pump(static_cast<int>(std::min(milliseconds, 600000u)), false);
  platform::ServeEndRequest();
}

void TerminalHost::HandleWakeups() {
  char reasons[64];
  bool resized = false;
  bool redraw = false;
  ssize_t n;
  while ((n = read(wakePipe[0], reasons, sizeof reasons)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (reasons[i] == WakeResized) resized = true;
      if (reasons[i] == WakeRedraw) redraw = true;
    }
  }
  if (resized) {
    const int oldColumns = columns_, oldRows = rows_;
    const int oldCellWidth = caps_.CellWidthPx, oldCellHeight = caps_.CellHeightPx;
    const bool wasTooSmall = tooSmall_;
    MeasureTerminal();
    if (columns_ != oldColumns || rows_ != oldRows || wasTooSmall != tooSmall_ ||
        caps_.CellWidthPx != oldCellWidth || caps_.CellHeightPx != oldCellHeight) {
      redraw = true;
    }
  }
  if (redraw && terminalTaken) {
    decoder_.Pasting = false;  // a paste broken off by Ctrl-Z is over
    RedrawAll();
    Present();
  }
}

void TerminalHost::AwaitingInput() {
  if (!markWaits_ || waitMarked_ || !terminalTaken) return;
  waitMarked_ = true;
  out_ += "\x1b]2;sternkat-idle-" + std::to_string(eventsTaken_) + "\x1b\\";
  Flush();
}

bool TerminalHost::Deliver(const std::vector<InputEvent>& events, bool continuesBurst) {
  using platform::KeyArrival;
  bool delivered = false;
  for (const InputEvent& event : events) {
    if (event.What == InputEvent::Type::Key) {
      const KeyArrival arrival = event.Pasted     ? KeyArrival::Pasted
                                 : continuesBurst ? KeyArrival::WithPrevious
                                                  : KeyArrival::Alone;
      platform::PushKey(event.Ascii, event.Scan, arrival);
      continuesBurst = true;
      delivered = true;
      ++eventsTaken_;
    } else if (event.What == InputEvent::Type::Mouse && mouse_ && graphics_ &&
               platform::GraphicsActive()) {
      // The mouse driver counts the pointer's moves as motion itself, one mickey a pixel.
      int x = 0, y = 0;
      MapMouseToScreen(caps_, columns_, rows_, mouseReporting == 2, event.X, event.Y, x, y);
      platform::MouseHostInput(x, y, event.Buttons);
      delivered = true;
      ++eventsTaken_;
    }
  }
  if (delivered) waitMarked_ = false;
  return delivered;
}

bool TerminalHost::Pump(int timeoutMs, bool untilInput) {
  if (finished_) return false;
  const Clock::time_point start = Clock::now();
  bool delivered = false;
  std::vector<InputEvent> events;
  int reads = 0;
  for (;;) {
    if (platform::EndRequested()) break;
    int wait = timeoutMs < 0 ? -1 : std::max(0, timeoutMs - MillisecondsSince(start));
    const int sequenceWait = DecoderWaitMs(decoder_);
    if (sequenceWait >= 0) {
      const int left = std::max(0, sequenceWait - MillisecondsSince(lastByte_));
      wait = wait < 0 ? left : std::min(wait, left);
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ttyFd, &readable);
    FD_SET(wakePipe[0], &readable);
    timeval tv{wait / 1000, (wait % 1000) * 1000};
    const int ready = select(std::max(ttyFd, wakePipe[0]) + 1, &readable, nullptr, nullptr,
                             wait < 0 ? nullptr : &tv);
    if (ready < 0 && errno != EINTR) break;
    bool readSomething = false;
    if (ready > 0 && FD_ISSET(wakePipe[0], &readable)) HandleWakeups();
    if (ready > 0 && FD_ISSET(ttyFd, &readable)) {
      char bytes[4096];
      const ssize_t n = read(ttyFd, bytes, sizeof bytes);
      if (n > 0) {
        hangups_ = 0;
        readSomething = true;
        ++reads;
        const bool continuesBurst = MillisecondsSince(lastByte_) < BurstGapMs;
        lastByte_ = Clock::now();
        events.clear();
        DecodeBytes(decoder_, std::string_view(bytes, static_cast<size_t>(n)), events);
        delivered = Deliver(events, continuesBurst) || delivered;
      } else if ((n == 0 || (errno != EINTR && errno != EAGAIN)) && ++hangups_ >= 3) {
        // Readable yet empty, again and again: the terminal has gone away, as SIGHUP says.
        terminalWanted = 0;
        RestoreTerminal();
        if (!platform::EndRequested())
          platform::RequestEnd(platform::exitcode::EndedBySignal(SIGHUP));
      }
    }
    const int pendingWait = DecoderWaitMs(decoder_);
    if (pendingWait >= 0 && MillisecondsSince(lastByte_) >= pendingWait) {
      events.clear();
      DecodeTimeout(decoder_, events);
      delivered = Deliver(events) || delivered;
    }
    if (delivered && untilInput) break;
    // Take in everything that is there before giving up; a poll stops after a while.
    if (readSomething && (timeoutMs != 0 || reads < MaxReadsPerPoll)) continue;
    if (timeoutMs >= 0 && MillisecondsSince(start) >= timeoutMs) break;
  }
  return delivered;
}

void TerminalHost::GraphicsModeChanged(bool graphicsOpen) {
  if (finished_) return;
  Flush();
  if (graphicsOpen) {
    if (!probed_) {
      std::vector<InputEvent> typed;
      lastByte_ = Clock::now();
      caps_ = ProbeTerminalGraphics(ttyFd, ttyFd, GraphicsProbeTimeoutMs,
                                    ForcedPixelProtocol(std::getenv("STERNKAT_GRAPHICS")), decoder_,
                                    typed);
      caps_.Colors = style_.Colors;  // the picture keeps to what the text screen found
      caps_.Utf8 = style_.Utf8;
      const char* term = std::getenv("TERM");
      caps_.Cp437Font = term && std::string_view(term).starts_with("linux");
      probed_ = true;
      graphics_ = true;  // mouse reports typed meanwhile belong to the picture
      Deliver(typed);
    }
    graphics_ = true;
    memo_ = GraphicsFrameMemo{};
    shownGraphics_ = ShownGraphics{};
    const bool textMap = caps_.Protocol == PixelProtocol::Text;
    if (textMap) {
      // The text map is laid out from the drawing, which is kept from now on.
      mapDrawing_.Clear();
      platform::SetDrawingRecorder(&mapDrawing_);
    }
    out_ += ClearGraphicsFrame(caps_);
    out_ += HideCursorSequence;  // the text cursor has no place on the picture
    if (mouse_) {
      // A click on the text map stands for its cell, so cell reports are all it needs.
      const bool pixelMouse = caps_.SgrPixelMouse && !textMap;
      mouseReporting = pixelMouse ? 2 : 1;
      out_ += MouseOnSequence;
      if (pixelMouse) out_ += PixelMouseOnSequence;
    }
  } else {
    if (platform::ActiveDrawingRecorder() == &mapDrawing_) platform::SetDrawingRecorder(nullptr);
    if (graphics_) out_ += ClearGraphicsFrame(caps_);
    if (mouseReporting) out_ += MouseOffSequence;
    mouseReporting = 0;
    decoder_.MouseButtons = 0;
    graphics_ = false;
    RedrawAll();
  }
  Flush();
}

// True when standard input is the terminal the host runs on: /dev/tty is the controlling
// terminal, and a terminal that belongs to our session is that one.
bool StandardInputIsTheTerminal() {
  return isatty(STDIN_FILENO) && tcgetsid(STDIN_FILENO) == getsid(0);
}

// Standard input that is our own terminal would give nothing in raw mode: as reading the
// console did under DOS, the person types the text in the terminal's line mode, each line
// shown as it is typed, until Ctrl-D. The main screen is shown meanwhile, so the typed
// lines stay readable there after the end; then the program's screen comes back.
long TerminalHost::ReadStandardInput(char* buffer, size_t size) {
  if (!typing_ && (finished_ || !StandardInputIsTheTerminal()))
    return Host::ReadStandardInput(buffer, size);
  if (!typing_) {
    Flush();
    terminalWanted = 0;  // Ctrl-Z and fg meanwhile leave the line mode as it is
    RestoreTerminal();
    WriteRaw(style_.Utf8 ? ReportPromptUtf8 : ReportPromptAscii);
    typing_ = true;
  }
  const long got = Host::ReadStandardInput(buffer, size);
  if (got <= 0) StandardInputDone();
  return got;
}

void TerminalHost::StandardInputDone() {
  if (!typing_) return;
  typing_ = false;
  terminalWanted = 1;
  TakeTerminal();
  decoder_.Pasting = false;
  MeasureTerminal();
  RedrawAll();
  Present();
}

void TerminalHost::Finish() {
  if (platform::ActiveDrawingRecorder() == &mapDrawing_) platform::SetDrawingRecorder(nullptr);
  if (finished_ || ttyFd < 0) return;
  if (graphics_ && probed_ && terminalTaken) out_ += ClearGraphicsFrame(caps_);
  Flush();
  finished_ = true;
  terminalWanted = 0;
  RestoreTerminal();
  RemoveSignalHandlers();
  // What the program left on its text screen stays readable in the terminal.
  WriteRaw(ScreenAsText(platform::TextBuffer(), style_.Utf8));
  for (int& fd : wakePipe) {
    close(fd);
    fd = -1;
  }
  close(ttyFd);
  ttyFd = -1;
}

}  // namespace

std::unique_ptr<platform::Host> CreateTerminalHost(std::string& error) {
  auto host = std::make_unique<TerminalHost>();
  if (!host->Open(error)) return nullptr;
  return host;
}

}  // namespace hosts
