// The graphics side of the virtual PC: the VGA's planes, read map select, BIOS word and
// palette through interrupt 10h; the graphics library's registration, opening, lines,
// circles, clipping and stroked text; and the mouse driver behind interrupt 33h.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/graphics_view.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/mouse_driver.h"
#include "platform/vga.h"
#include "support/mouse_calls.h"
#include "support/pixel_picture.h"

namespace {

// A host that records the graphics mode changes it is told of.
class RecordingHost : public hosts::HeadlessHost {
 public:
  // Each change adds a word and a space, so a test can check the whole order of events with one
  // string comparison.
  void GraphicsModeChanged(bool open) override { changes += open ? "open " : "close "; }
  std::string changes;
};

// Every test starts on an open graphics screen with the driver and the small font registered and
// magnification 4 selected. The host is a member, so each test gets a fresh record of mode changes
// that already holds the "open " from SetUp.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host has to be in place before InitGraph, or the first "open " would not reach it.
    // Clearing the registrations next keeps a test from inheriting what an earlier one registered.
    platform::InstallHost(&host);
    platform::ResetGraphRegistrations();
    ASSERT_GE(platform::RegisterGraphDriver(&platform::EgaVgaDriverBlock), 0);
    ASSERT_GE(platform::RegisterGraphFont(&platform::SmallFontBlock), 0);
    int driver = platform::DetectDriver, mode = 0;
    platform::InitGraph(driver, mode, "");
    platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 4);
  }
  void TearDown() override {
    // Closing comes first, while the host can still be told. The pointer is then withdrawn because
    // the host dies with the fixture. Some tests arrive here with the screen already closed, so
    // CloseGraph has to accept that.
    platform::CloseGraph();
    platform::InstallHost(nullptr);
  }
  RecordingHost host;
};

using testing_support::LitPixels;
using testing_support::Picture;

// X, Y, W and H give the window that is read back after Draw. Expected has one line per row, each
// ended by a newline, with a dot for colour 0 and a hex digit for the others. Draw is a plain
// function pointer, so its lambdas cannot capture anything.
struct PictureCase {
  const char* What;
  void (*Draw)();
  int X, Y, W, H;
  const char* Expected;
};

TEST_F(GraphicsTest, ShapesArePixelExact) {
  const PictureCase cases[] = {
      {"circle r=1", [] { platform::Circle(2, 2, 1); }, 0, 0, 5, 5,
       ".....\n"
       "..F..\n"
       ".F.F.\n"
       "..F..\n"
       ".....\n"},
      {"circle r=3", [] { platform::Circle(4, 4, 3); }, 0, 0, 9, 9,
       ".........\n"
       "...FFF...\n"
       "..F...F..\n"
       ".F.....F.\n"
       ".F.....F.\n"
       ".F.....F.\n"
       "..F...F..\n"
       "...FFF...\n"
       ".........\n"},
      {"line both ends, shallow", [] { platform::Line(0, 0, 5, 2); }, 0, 0, 6, 3,
       "FF....\n"
       "..FF..\n"
       "....FF\n"},
      {"line drawn backwards is the same line", [] { platform::Line(5, 2, 0, 0); }, 0, 0, 6, 3,
       "FF....\n"
       "..FF..\n"
       "....FF\n"},
      {"rectangle", [] { platform::SetColor(10); platform::Rectangle(3, 2, 0, 0); }, 0, 0, 5, 4,
       "AAAA.\n"
       "A..A.\n"
       "AAAA.\n"
       ".....\n"},
      {"put pixel keeps the selected colour",
       [] { platform::SetColor(9); platform::PutPixel(1, 0, 12); platform::Line(0, 1, 2, 1); },
       0, 0, 3, 2,
       ".C.\n"
       "999\n"},
      {"clipped at the corner", [] { platform::Circle(0, 0, 3); }, 0, 0, 5, 5,
       "...F.\n"
       "...F.\n"
       "..F..\n"
       "FF...\n"
       ".....\n"},
  };
  for (const PictureCase& c : cases) {
    // Both resets are needed for each case, because some cases select a colour of their own:
    // without them the clipped circle would come out in the 9 left by the case before it, not in
    // F.
    platform::ClearViewport();
    platform::SetColor(15);
    c.Draw();
    EXPECT_EQ(Picture(c.X, c.Y, c.W, c.H), c.Expected) << c.What;
  }
}

// Every drawing operation reaches a recorder, a text as its strokes too: drawing what was
// recorded again gives the same planes.
TEST_F(GraphicsTest, RecordedOperationsDrawTheSamePicture) {
  // Lines, circles and pixels go into one list in the order they arrive, since a later one may
  // paint over an earlier one. Texts are kept apart and only compared, never replayed: their
  // strokes are already in Ops. Rectangles have no entry here, so their sides must arrive as one
  // of the recorded kinds.
  struct Recorder : platform::DrawingRecorder {
    struct Op {
      char What;
      int A, B, C, D;
      uint8_t Color;
    };
    std::vector<Op> Ops;
    std::vector<std::string> Texts;
    int Clears = 0;
    void Clear() override { ++Clears; }
    void Line(int x1, int y1, int x2, int y2, uint8_t c) override {
      Ops.push_back({'L', x1, y1, x2, y2, c});
    }
    void Circle(int x, int y, int r, uint8_t c) override { Ops.push_back({'C', x, y, r, 0, c}); }
    void Pixel(int x, int y, uint8_t c) override { Ops.push_back({'P', x, y, 0, 0, c}); }
    void Text(int x, int y, std::string_view text, int height, uint8_t c) override {
      Texts.push_back(std::string(text) + "@" + std::to_string(x) + "," + std::to_string(y) + " h" +
                      std::to_string(height) + " c" + std::to_string(c));
    }
  } recorder;
  // Attached only after SetUp has opened the screen, so the single Clear expected below is the one
  // from the next line.
  platform::SetDrawingRecorder(&recorder);
  platform::ClearViewport();
  platform::SetColor(10);
  platform::Rectangle(20, 20, 620, 460);
  platform::SetColor(7);
  // This line leaves the screen on both sides, the second circle crosses the top and right edges,
  // and "Rand" starts 10 pixels from the right edge, so the replay has to match for clipped shapes
  // too.
  platform::Line(-50, 300, 700, 100);
  platform::Circle(100, 100, 6);
  platform::Circle(635, 5, 9);
  platform::PutPixel(300, 200, 12);
  platform::SetColor(14);
  platform::OutTextXY(400, 30, "Ab1\x84 \x81");
  platform::OutTextXY(630, 50, "Rand");
  // The recorder must be detached before the replay: otherwise the replayed calls would append to
  // Ops while the loop is walking it, which can invalidate the loop's iterators. It is also a
  // local object and must not stay installed after the test.
  platform::SetDrawingRecorder(nullptr);
  platform::Line(0, 0, 10, 10);  // no longer recorded

  EXPECT_EQ(recorder.Clears, 1);
  EXPECT_EQ(recorder.Texts,
            (std::vector<std::string>{"Ab1\x84 \x81@400,30 h14 c14", "Rand@630,50 h14 c14"}));
  // The snapshot is stored row by row, so pixel (x, y) is found at y * 640 + x; (300, 200) is
  // entry 128300.
  std::vector<uint8_t> drawn;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) drawn.push_back(platform::PixelAt(x, y));
  platform::ClearViewport();
  for (const Recorder::Op& op : recorder.Ops) {
    // Lines and circles take the selected colour, so it is set for each entry; a pixel carries its
    // own.
    platform::SetColor(op.Color);
    if (op.What == 'L') platform::Line(op.A, op.B, op.C, op.D);
    if (op.What == 'C') platform::Circle(op.A, op.B, op.C);
    if (op.What == 'P') platform::PutPixel(op.A, op.B, op.Color);
  }
  // The unrecorded line is repeated by hand. It takes the colour of the last replayed entry, a
  // stroke of the second text in 14, which is also the colour it had the first time.
  platform::Line(0, 0, 10, 10);
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) differing += platform::PixelAt(x, y) != drawn[y * 640 + x];
  EXPECT_EQ(differing, 0);
  // Guards against two equal but empty pictures. The rectangle's outline alone has 2 * 601 + 2 *
  // 439 = 2080 pixels.
  EXPECT_GT(LitPixels(), 2000);
}

TEST_F(GraphicsTest, ClippingDropsWhatLiesOffTheScreen) {
  platform::Line(-10, 5, 700, 5);
  EXPECT_EQ(LitPixels(), 640);
  platform::ClearViewport();
  // Far beyond the screen: cut first, so this costs no more than a line across it.
  platform::Line(-2000000000, 240, 2000000000, 240);
  // The ends lie 4000000000 apart, more than a 32-bit int can hold, so a plain int difference
  // would overflow while clipping. The result is still one full row.
  EXPECT_EQ(LitPixels(), 640);
  platform::ClearViewport();
  // The line lies wholly beyond the top left, the circle far to the right, and the two pixels just
  // one step outside: column 640 and row -1.
  platform::Line(-5000, -5000, -4000, -100);
  platform::Circle(2000000000, 10, 5);
  platform::PutPixel(640, 0, 15);
  platform::PutPixel(0, -1, 15);
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(GraphicsTest, PlanesHoldTheColourBitsAndAreReadThroughTheReadMap) {
  platform::PutPixel(0, 0, 5);   // planes 0 and 2
  platform::PutPixel(7, 0, 8);   // plane 3
  platform::PutPixel(8, 1, 15);  // all planes, second byte of line 1
  EXPECT_EQ(platform::BiosWord(0x004A), 80);
  // The leftmost pixel of a byte is its highest bit. Colour 5 at x = 0 gives 0x80 in planes 0 and
  // 2, and colour 8 at x = 7 gives 0x01 in plane 3.
  const uint8_t expectedByte0[4] = {0x80, 0x00, 0x80, 0x01};
  // Port 3CEh selects a register by index, here 4 for the read map, and 3CFh then writes its
  // value. The index stays selected, so the loop only has to write the plane number.
  platform::PortOut(0x3CE, 4);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    platform::PortOut(0x3CF, plane);
    EXPECT_EQ(platform::ReadVideoMemory(0), expectedByte0[plane]) << "plane " << int(plane);
    // A row takes 640 / 8 = 80 bytes, so pixel (8, 1) is the top bit of byte 80 + 1.
    EXPECT_EQ(platform::ReadVideoMemory(80 + 1), 0x80) << "plane " << int(plane);
  }
  // Writing another register through 3CFh leaves the read map alone.
  platform::PortOut(0x3CE, 5);
  platform::PortOut(0x3CF, 0);
  // Plane 3 is still selected from the loop. Had the 0 gone to the read map, plane 0 would answer
  // with 0x80.
  EXPECT_EQ(platform::ReadVideoMemory(0), 0x01);
  EXPECT_EQ(platform::PixelAt(0, 0), 5);
  EXPECT_EQ(platform::PixelAt(7, 0), 8);
}

TEST_F(GraphicsTest, PaletteThroughTheVideoBios) {
  // The 16 colours do not map straight to DAC registers of the same number: 6 goes to 20, and 8 to
  // 15 go to 56 to 63.
  const uint8_t attributes[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (uint8_t i = 0; i < 16; ++i) {
    platform::Registers r;
    r.AX = 0x1007;
    r.BX = i;
    platform::Intr(0x10, r);
    EXPECT_EQ(r.BX >> 8, attributes[i]) << "attribute register " << int(i);
    EXPECT_EQ(r.BX & 0xFF, i);
  }
  struct DacCase {
    uint16_t Register;
    uint8_t Rgb[3];
  } dac[] = {{0, {0, 0, 0}},     {1, {0, 0, 42}},     {20, {42, 21, 0}},
             {56, {21, 21, 21}}, {60, {63, 21, 21}},  {63, {63, 63, 63}}};
  for (const DacCase& c : dac) {
    // DAC components have 6 bits and end at 63, so 99 cannot be mistaken for a value read. The
    // room after the first three bytes shows whether more than the CX = 1 registers asked for were
    // written.
    uint8_t buffer[6] = {99, 99, 99, 99, 99, 99};
    platform::Registers r;
    r.AX = 0x1017;
    r.BX = c.Register;
    r.CX = 1;
    r.EsDx = buffer;
    platform::Intr(0x10, r);
    EXPECT_EQ(buffer[0], c.Rgb[0]) << "DAC " << c.Register;
    EXPECT_EQ(buffer[1], c.Rgb[1]) << "DAC " << c.Register;
    EXPECT_EQ(buffer[2], c.Rgb[2]) << "DAC " << c.Register;
    EXPECT_EQ(buffer[3], 99) << "only one register is read";
  }
  // Colour 6 goes through attribute 20 to DAC (42, 21, 0), and scaling from 0..63 to 0..255 gives
  // 42 * 255 / 63 = 170 and 21 * 255 / 63 = 85.
  EXPECT_EQ(platform::ShownColor(6).R, 170);
  EXPECT_EQ(platform::ShownColor(6).G, 85);
  EXPECT_EQ(platform::ShownColor(6).B, 0);
  EXPECT_EQ(platform::ShownColor(15).G, 255);
  // The standard registers show the one table of the 16 colours that the hosts send.
  for (uint8_t c = 0; c < 16; ++c) {
    EXPECT_EQ(platform::ShownColor(c).R, platform::StandardColors[c].R) << int(c);
    EXPECT_EQ(platform::ShownColor(c).G, platform::StandardColors[c].G) << int(c);
    EXPECT_EQ(platform::ShownColor(c).B, platform::StandardColors[c].B) << int(c);
  }
}

TEST_F(GraphicsTest, OpeningAndClosingLeaveTheTextScreenAlone) {
  EXPECT_EQ(host.changes, "open ");
  EXPECT_TRUE(platform::GraphicsActive());
  platform::CloseGraph();
  platform::ResetTextScreen();
  platform::Write("Text bleibt");
  // Taken after the text is written, so any change the graphics session made to the text screen
  // would show as a different count.
  uint64_t before = platform::TextChanges();
  // Both variables are passed by reference and filled in by InitGraph; starting mode at -1 shows
  // that it really is written.
  int driver = platform::DetectDriver, mode = -1;
  platform::InitGraph(driver, mode, "");
  EXPECT_EQ(driver, platform::VgaDriver);
  EXPECT_EQ(mode, platform::VgaHiMode);
  EXPECT_EQ(platform::GetMaxX(), 639);
  EXPECT_EQ(platform::GetMaxY(), 479);
  EXPECT_EQ(platform::GetColor(), 15);
  platform::Circle(100, 100, 10);
  platform::CloseGraph();
  EXPECT_FALSE(platform::GraphicsActive());
  EXPECT_EQ(host.changes, "open close open close ");
  EXPECT_EQ(platform::TextChanges(), before);
  EXPECT_EQ(platform::RowAsUtf8(1).substr(0, 11), "Text bleibt");
  // Reopening starts from a black screen.
  platform::InitGraph(driver, mode, "");
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(GraphicsTest, RegistrationChecksTheBlocks) {
  // The fixture has opened the screen already; without closing it, the check below that nothing
  // opened would fail.
  platform::CloseGraph();
  platform::ResetGraphRegistrations();
  const char junk[64] = "MZ this is no driver";
  EXPECT_LT(platform::RegisterGraphDriver(junk), 0);
  EXPECT_LT(platform::RegisterGraphFont(junk), 0);
  EXPECT_LT(platform::RegisterGraphFont(&platform::EgaVgaDriverBlock), 0);
  EXPECT_LT(platform::RegisterGraphDriver(&platform::SmallFontBlock), 0);
  // Without a registered driver nothing opens.
  int driver = platform::DetectDriver, mode = 0;
  platform::InitGraph(driver, mode, "");
  EXPECT_LT(driver, 0);
  EXPECT_FALSE(platform::GraphicsActive());
  EXPECT_EQ(platform::GraphResult(), platform::grresult::DriverNotFound);
  // Reading the result also clears it, so the second call reports Ok. Code that needs the error
  // twice has to keep it.
  EXPECT_EQ(platform::GraphResult(), platform::grresult::Ok);
}

// Every glyph stays inside its cell: the advance wide and 14 rows high at magnification 4.
TEST_F(GraphicsTest, FontCoversAsciiAndGermanLettersInsideTheirCells) {
  std::string letters;
  // Starts at 33 because a space lights no pixels and would fail the check for a non-empty glyph.
  for (int c = 33; c < 127; ++c) letters += static_cast<char>(c);
  letters += "\x84\x94\x81\x8E\x99\x9A\xE1";
  for (char ch : letters) {
    platform::ClearViewport();
    const std::string text(1, ch);
    const int width = platform::TextWidth(text);
    platform::OutTextXY(100, 100, text);
    int inside = 0;
    for (int y = 100; y < 114; ++y)
      for (int x = 100; x < 100 + width; ++x) inside += platform::PixelAt(x, y) != 0;
    EXPECT_GT(inside, 0) << "code " << int(static_cast<uint8_t>(ch));
    // The whole screen holds as many lit pixels as the cell, so no stroke has left it on any side.
    EXPECT_EQ(LitPixels(), inside) << "code " << int(static_cast<uint8_t>(ch));
    // A glyph of its own, not the box drawn for characters without one.
    platform::ClearViewport();
    platform::OutTextXY(0, 0, text);
    const std::string own = Picture(0, 0, 8, 14);
    platform::ClearViewport();
    platform::OutTextXY(0, 0, "\x01");
    EXPECT_NE(own, Picture(0, 0, 8, 14)) << "code " << int(static_cast<uint8_t>(ch));
  }
  EXPECT_EQ(platform::TextWidth(" "), 4);
  EXPECT_EQ(platform::TextHeight(), 14);
}

TEST_F(GraphicsTest, CapitalsStandNinePixelsAtMagnificationFourAndScale) {
  // Counts from the first lit row to the last, gaps included, within the top left 200 by 60
  // pixels. A blank area gives 1, not 0.
  auto rowsLit = [] {
    int top = -1, bottom = -1;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x)
        if (platform::PixelAt(x, y)) {
          if (top < 0) top = y;
          bottom = y;
        }
    return bottom - top + 1;
  };
  platform::OutTextXY(0, 0, "EHT");
  EXPECT_EQ(rowsLit(), 9);
  const int width4 = platform::TextWidth("EHT");
  platform::ClearViewport();
  platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 8);
  platform::OutTextXY(0, 0, "EHT");
  // The strokes double, not the row count: 9 rows are 8 steps plus the starting row, so twice the
  // size is 16 + 1 = 17. The advance width doubles exactly.
  EXPECT_EQ(rowsLit(), 17);
  EXPECT_EQ(platform::TextWidth("EHT"), 2 * width4);
  // Text starts at its top-left corner and reads from left to right.
  platform::ClearViewport();
  platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 4);
  platform::OutTextXY(10, 20, "L");
  // Two blank rows stand above the capital, and its nine rows run from 22 to 30, so the given y is
  // the top of the cell, not of the letter.
  EXPECT_EQ(Picture(10, 20, 7, 12),
            ".......\n.......\nF......\nF......\nF......\nF......\nF......\n"
            "F......\nF......\nF......\nFFFFFF.\n.......\n");
}

TEST_F(GraphicsTest, UnregisteredFontDrawsNothing) {
  // The fixture registered the font, so it is withdrawn here and the style selected again to make
  // the lookup fail. The screen itself stays open.
  platform::ResetGraphRegistrations();
  platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 4);
  EXPECT_EQ(platform::GraphResult(), platform::grresult::FontNotFound);
  platform::OutTextXY(0, 0, "ABC");
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(platform::TextWidth("ABC"), 0);
}

// The mouse driver behind interrupt 33h.
using testing_support::MouseCall;
// Sets only AX, CX and DX. Calls that need BX or a buffer in ES:DX fill in the registers
// themselves and call Intr directly.
platform::Registers Mouse(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  return MouseCall(function, cx, dx);
}

TEST_F(GraphicsTest, NoMouseMeansNoDriver) {
  platform::ResetMouseDriver();
  EXPECT_EQ(Mouse(0).AX, 0);
  platform::Registers r;
  r.AX = 3;
  r.BX = 0x1234;
  platform::Intr(0x33, r);
  EXPECT_EQ(r.BX, 0x1234);  // the registers come back as they went
  platform::MouseHostInput(10, 10, 1);
  EXPECT_FALSE(platform::MouseCursorForHost().Visible);
}

// Scripted or reported motions may be any int: the counts wrap as their 16-bit words, the
// position stops at the range, and nothing overflows on the way (UBSan would say so).
TEST_F(GraphicsTest, HugeMotionsWrapTheCountsAndStopAtTheRange) {
  host.SetMouse(true);
  platform::ResetMouseDriver();
  Mouse(0);
  Mouse(7, 0, 639);
  Mouse(8, 0, 479);
  Mouse(4, 320, 240);
  // Reading the motion counts sets them back to zero, so only the motions below are measured.
  Mouse(0x0B);
  platform::MouseHostMotion(INT32_MAX, INT32_MIN);
  platform::MouseHostMotion(INT32_MAX, INT32_MIN);
  platform::Registers at = Mouse(3);
  EXPECT_EQ(at.CX, 639);
  EXPECT_EQ(at.DX, 0);
  platform::Registers motion = Mouse(0x0B);
  // 2 * (2^31 - 1) is 2^32 - 2, whose low 16 bits are 0xFFFE.
  EXPECT_EQ(motion.CX, static_cast<uint16_t>(2u * static_cast<uint32_t>(INT32_MAX)));
  EXPECT_EQ(motion.DX, 0);  // twice INT32_MIN is 2^32: nothing in its low 16 bits
  platform::MouseHostInput(INT32_MIN, INT32_MAX, 0);
  platform::MouseHostInput(INT32_MAX, INT32_MIN, 0);  // a pointer that jumps the whole range
  motion = Mouse(0x0B);
  // Only the second jump is counted, as the first pointer report has no earlier one to be measured
  // from. Across, it is 2^32 - 1, leaving 0xFFFF; down, it is -(2^32 - 1), leaving 1.
  EXPECT_EQ(motion.CX, static_cast<uint16_t>(UINT32_MAX));
  EXPECT_EQ(motion.DX, static_cast<uint16_t>(1));
}

TEST_F(GraphicsTest, MouseDriverKeepsCounterPositionRangeAndMotion) {
  host.SetMouse(true);
  platform::ResetMouseDriver();
  platform::Registers reset = Mouse(0);
  EXPECT_EQ(reset.AX, 0xFFFF);
  EXPECT_EQ(reset.BX, 2);
  EXPECT_FALSE(platform::MouseCursorForHost().Visible);  // counter -1 after the reset
  Mouse(1);
  EXPECT_TRUE(platform::MouseCursorForHost().Visible);
  Mouse(1);  // the counter stays at 0
  // Had the second show raised the counter to 1, this one hide would leave it at 0 and the cursor
  // still visible.
  Mouse(2);
  EXPECT_FALSE(platform::MouseCursorForHost().Visible);
  Mouse(1);
  EXPECT_TRUE(platform::MouseCursorForHost().Visible);

  Mouse(7, 460, 20);  // range corners in either order
  Mouse(8, 20, 460);
  // Both ranges are now 20 to 460, so 600 is pulled back to 460 and 5 up to 20.
  Mouse(4, 600, 5);
  platform::Registers at = Mouse(3);
  EXPECT_EQ(at.CX, 460);
  EXPECT_EQ(at.DX, 20);
  platform::MouseHostInput(100, 470, 2 | 4);
  at = Mouse(3);
  EXPECT_EQ(at.CX, 100);
  EXPECT_EQ(at.DX, 460);
  EXPECT_EQ(at.BX, 6);  // the middle button is reported too; the map masks it

  Mouse(0x0B);
  platform::MouseHostMotion(-7, 3);
  platform::MouseHostInput(110, 300, 0);  // a pointer that moves counts as motion
  platform::Registers motion = Mouse(0x0B);
  EXPECT_EQ(static_cast<int16_t>(motion.CX), 3);
  // The pointer's part is measured between the positions the host reported, not the clamped ones:
  // 110 - 100 = 10 and 300 - 470 = -170. With the motion of -7 and 3 that makes 3 and -167.
  EXPECT_EQ(static_cast<int16_t>(motion.DX), 3 - 170);
  motion = Mouse(0x0B);
  EXPECT_EQ(motion.CX, 0);
  EXPECT_EQ(motion.DX, 0);

  uint16_t masks[32];
  // Each word holds its own index, so a mask read from the wrong place shows at once. The screen
  // mask is the first 16 words and the cursor mask the next 16, hence 16 + 3 = 19 below.
  for (int i = 0; i < 32; ++i) masks[i] = static_cast<uint16_t>(i);
  platform::Registers shape;
  shape.AX = 9;
  shape.BX = 1;
  shape.CX = 2;
  shape.EsDx = masks;
  platform::Intr(0x33, shape);
  platform::MouseCursorView view = platform::MouseCursorForHost();
  EXPECT_EQ(view.HotX, 1);
  EXPECT_EQ(view.HotY, 2);
  EXPECT_EQ(view.ScreenMask[3], 3);
  EXPECT_EQ(view.CursorMask[3], 19);
  EXPECT_EQ(view.X, 110);
  EXPECT_EQ(view.Y, 300);
  platform::CloseGraph();
  EXPECT_FALSE(platform::MouseCursorForHost().Visible);  // only over the graphics screen
}

}  // namespace
