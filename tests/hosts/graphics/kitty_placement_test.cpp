// Where and at what size kitty shows the map: a picture that must shrink arrives reduced
// with every line kept, and the pointer is a small image in the terminal's own pixels whose
// placement moves with it, the same pixels the driver would draw into the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/graphics/frame_readers.h"
#include "hosts/graphics/kitty_frames.h"
#include "hosts/graphics/terminal_graphics.h"
#include "support/independent_reader.h"
#include "support/scratch_folder.h"

namespace {

using namespace graphics_testing;

// The base64 payload of every chunk in Frame that carries one.
std::string KittyPayload(const std::string& frame) {
  std::string payload;
  for (const KittyChunk& chunk : KittyChunks(frame)) payload += chunk.Payload;
  return payload;
}

// Python's imaging library reads the PNG in Payload: "width height" on the first line, then
// each pixel as one byte, its palette index, or 255 where it is fully transparent; with Rgba
// as four bytes, its colour and opacity (0, 0, 0, 0 where it is transparent).
std::string ReadPng(const std::string& payload, bool rgba = false) {
  testing_support::ScratchFolder folder;
  testing_support::WriteFile("payload", payload);
  return testing_support::RunPython(
      "import sys, base64, io\nfrom PIL import Image\n"
      "im = Image.open(io.BytesIO(base64.b64decode(open(sys.argv[1]).read(), validate=True)))\n"
      "im.load()\nrgba = im.convert(\"RGBA\")\nalpha = rgba.getdata(3)\n"
      "px = bytes(255 if a == 0 else p for p, a in zip(im.getdata(), alpha))\n"
      "if sys.argv[2] == \"rgba\":\n"
      "    px = b\"\".join(bytes(c) if c[3] else bytes(4) for c in rgba.getdata())\n"
      "sys.stdout.write(\"%d %d\\n\" % im.size)\nsys.stdout.flush()\nsys.stdout.buffer.write(px)",
      std::string("payload ") + (rgba ? "rgba" : "index"));
}

TEST(KittyPlacement, APictureThatMustShrinkIsSentReducedWithEveryLineKept) {
  if (!testing_support::HavePil()) GTEST_SKIP() << "python3 with PIL is missing";
  GraphicsPicture picture = BlackPicture();
  const int rows[] = {0, 1, 100, 239, 240, 477, 479};
  const int columns[] = {0, 63, 64, 320, 638, 639};
  for (int y : rows) Fill(picture, 0, y, W - 1, y, 12);
  for (int x : columns) Fill(picture, x, 0, x, H - 1, 10);
  // 80x25 cells of 10x19 pixels: 63x25 cells, 630x475 pixels, less than the picture.
  const std::string frame =
      hosts::RenderGraphicsFrame(Caps(PixelProtocol::Kitty, 10, 19), 80, 25, picture);
  ASSERT_FALSE(KittyChunks(frame).empty());
  EXPECT_EQ(KittyChunks(frame)[0].Keys.substr(0, 39), "a=T,f=100,i=6404,p=1,q=2,C=1,c=63,r=25,");
  const std::string out = ReadPng(KittyPayload(frame));
  const size_t eol = out.find('\n');
  ASSERT_EQ(out.substr(0, eol), "630 475");
  const std::string pixels = out.substr(eol + 1);
  ASSERT_EQ(pixels.size(), 630u * 475u);
  auto at = [&](int x, int y) {
    return static_cast<int>(static_cast<uint8_t>(pixels[y * 630 + x]));
  };
  for (int y : rows) {
    int seen = 0;
    for (int x = 0; x < 630; ++x) seen += at(x, y * 475 / 480) != 0;
    EXPECT_EQ(seen, 630) << "the line in picture row " << y;
  }
  for (int x : columns) {
    int seen = 0;
    for (int y = 0; y < 475; ++y) seen += at(x * 630 / 640, y) != 0;
    EXPECT_EQ(seen, 475) << "the line in picture column " << x;
  }
}

// The first terminal pixel of the picture's area that shows picture column X (or row) on
// a picture shown Shown pixels wide, as kitty shows the PNG it is sent.
int FirstShowing(int x, int shown, int source) {
  for (int i = 0; i < shown; ++i) {
    const bool shows = shown <= source ? i == x * shown / source : i * source / shown == x;
    if (shows) return i;
  }
  return -1;
}

// Shown 1:1, the pointer's image over the picture is exactly the picture with the pointer
// drawn in by the driver, and the pointer touches nothing outside its image.
TEST(KittyPlacement, PointerOverAPictureShownAtItsSizeIsTheDriversDrawingToThePixel) {
  const GraphicsPicture picture = NoisePicture();
  const TerminalGraphicsCaps caps = Caps(PixelProtocol::Kitty, 10, 20);
  const hosts::GraphicsPlacement place = hosts::PlaceGraphics(caps, 64, 25);
  ASSERT_EQ(place.Width, W);
  ASSERT_EQ(place.Height, H);
  struct Spot {
    int X, Y;
  };
  for (Spot spot : {Spot{320, 240}, Spot{101, 33}, Spot{0, 0}, Spot{633, 475}, Spot{639, 479}}) {
    const platform::MouseCursorView arrow = Arrow(spot.X, spot.Y);
    GraphicsPicture drawn = picture;
    hosts::ComposeMouseCursor(drawn, arrow);
    const hosts::KittyPointerFrame frame = hosts::KittyPointerOver(caps, 64, 25, picture, arrow);
    const std::string where = std::to_string(spot.X) + "," + std::to_string(spot.Y);
    EXPECT_EQ(frame.Column * 10 + frame.X, spot.X) << where;
    EXPECT_EQ(frame.Row * 20 + frame.Y, spot.Y) << where;
    int wrong = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const int i = x - spot.X, j = y - spot.Y;
        const bool inside = i >= 0 && i < frame.Width && j >= 0 && j < frame.Height;
        const uint8_t pointer = inside ? frame.Pixels[static_cast<size_t>(j) * frame.Width + i]
                                       : hosts::KittyPointerFrame::Transparent;
        wrong += (pointer == hosts::KittyPointerFrame::Transparent ? picture.At(x, y) : pointer) !=
                 drawn.At(x, y);
      }
    }
    EXPECT_EQ(wrong, 0) << where;
  }
}

// Shrunk or enlarged, the pointer's corner sits on the terminal pixel that shows the picture
// pixel under the hot spot, its image is the same wherever it stands over the same pixels
// (so it is sent once), and it shows as much of the arrow as the picture would.
TEST(KittyPlacement, PointerKeepsItsPlaceToThePixelAndItsImageOnEverySize) {
  struct Size {
    int Columns, Rows, CellW, CellH;
  };
  for (Size size :
       {Size{80, 25, 10, 19}, Size{120, 40, 10, 20}, Size{200, 60, 7, 15}, Size{100, 30, 9, 18}}) {
    const TerminalGraphicsCaps caps = Caps(PixelProtocol::Kitty, size.CellW, size.CellH);
    const hosts::GraphicsPlacement place = hosts::PlaceGraphics(caps, size.Columns, size.Rows);
    const std::string what = std::to_string(size.Columns) + "x" + std::to_string(size.Rows);
    std::vector<uint8_t> firstImage;
    for (int x : {100, 101, 102, 317, 500}) {
      for (int y : {50, 51, 52, 241, 400}) {
        const platform::MouseCursorView arrow = Arrow(x, y);
        const hosts::KittyPointerFrame frame =
            hosts::KittyPointerOver(caps, size.Columns, size.Rows, BlackPicture(), arrow);
        const std::string where = what + " at " + std::to_string(x) + "," + std::to_string(y);
        ASSERT_GT(frame.Width, 0) << where;
        EXPECT_LT(frame.X, size.CellW) << where;
        EXPECT_LT(frame.Y, size.CellH) << where;
        EXPECT_EQ(frame.Column * size.CellW + frame.X - place.Left, FirstShowing(x, place.Width, W))
            << where;
        EXPECT_EQ(frame.Row * size.CellH + frame.Y - place.Top, FirstShowing(y, place.Height, H))
            << where;
        if (firstImage.empty()) firstImage = frame.Pixels;
        EXPECT_EQ(frame.Pixels, firstImage) << where;
      }
    }
    // As much white as the picture with the arrow drawn in shows, give or take an edge.
    GraphicsPicture drawn = BlackPicture();
    hosts::ComposeMouseCursor(drawn, Arrow(317, 241));
    int iw = 0, ih = 0;
    hosts::KittyImageSize(place, iw, ih);
    const std::vector<uint8_t> reduced = hosts::ReducePicture(drawn, iw, ih);
    int pictureWhite = 0;
    for (int j = 0; j < place.Height; ++j)
      for (int i = 0; i < place.Width; ++i)
        pictureWhite +=
            reduced[static_cast<size_t>(j * ih / place.Height) * iw + i * iw / place.Width] == 15;
    const hosts::KittyPointerFrame frame =
        hosts::KittyPointerOver(caps, size.Columns, size.Rows, BlackPicture(), Arrow(317, 241));
    const int pointerWhite =
        static_cast<int>(std::count(frame.Pixels.begin(), frame.Pixels.end(), 15));
    EXPECT_NEAR(pointerWhite, pictureWhite, frame.Width + frame.Height) << what;
    EXPECT_EQ(std::count(frame.Pixels.begin(), frame.Pixels.end(), 0), 0) << what;  // no outline
  }
}

TEST(KittyPlacement, AMovedPointerMovesItsPlacementAndSendsItsImageOnlyWhenItChanges) {
  const TerminalGraphicsCaps caps = Caps(PixelProtocol::Kitty, 10, 20);
  GraphicsPicture picture = BlackPicture();
  Fill(picture, 400, 300, 440, 340, 9);
  hosts::ShownGraphics shown;
  auto frame = [&](const platform::MouseCursorView& pointer) {
    return hosts::UpdateGraphicsFrame(caps, 120, 40, picture, pointer, shown);
  };
  // 120x40 cells of 10x20: the picture on 1070x800 pixels. Picture pixel 300 starts at
  // terminal pixel 502 (cell 50, 2 in), row 200 at 334 (cell 16, 14 in).
  const std::string first = frame(Arrow(300, 200));
  const size_t pointerAt = first.find("\x1b_Ga=T,f=100,i=6405");
  ASSERT_NE(pointerAt, std::string::npos);
  EXPECT_LT(first.find("i=6404"), pointerAt);  // the picture first, the pointer over it
  EXPECT_EQ(first.substr(pointerAt - 8, 8), "\x1b[17;51H");
  EXPECT_EQ(first.substr(pointerAt + 3, 46), "a=T,f=100,i=6405,p=1,q=2,C=1,X=2,Y=14,z=1,m=0;");
  const std::string image = KittyPayload(first.substr(pointerAt));
  EXPECT_EQ(frame(Arrow(300, 200)), "");

  // Over the same black: the same image, so only its placement moves.
  const std::string moved = frame(Arrow(301, 250));
  EXPECT_EQ(moved, "\x1b[21;51H\x1b_Ga=p,i=6405,p=1,q=2,C=1,X=4,Y=17,z=1\x1b\\");
  EXPECT_LT(moved.size(), 200u);
  // Over the blue square the arrow shows it inverted: a new image.
  const std::string over = frame(Arrow(410, 310));
  EXPECT_NE(over.find("\x1b_Ga=T,f=100,i=6405"), std::string::npos);
  EXPECT_NE(KittyPayload(over), image);
  EXPECT_EQ(over.find("6404"), std::string::npos);

  // Hidden: the placement goes, kitty keeps the image; back over black, it is placed again.
  platform::MouseCursorView hidden = Arrow(300, 200);
  hidden.Visible = false;
  EXPECT_EQ(frame(hidden), "\x1b_Ga=d,d=i,i=6405,q=2\x1b\\");
  EXPECT_EQ(frame(hidden), "");
  frame(Arrow(300, 200));
  EXPECT_EQ(frame(Arrow(300, 201)).find("a=T"), std::string::npos);
  // The picture changes away from the pointer: only the picture goes again.
  picture.Pixels[0] = 9;
  const std::string repainted = frame(Arrow(300, 201));
  EXPECT_NE(repainted.find("i=6404"), std::string::npos);
  EXPECT_EQ(repainted.find("6405"), std::string::npos);

  // Inside tmux a move goes through the passthrough, still small.
  TerminalGraphicsCaps inTmux = caps;
  inTmux.InTmux = true;
  hosts::ShownGraphics tmuxShown;
  hosts::UpdateGraphicsFrame(inTmux, 120, 40, picture, Arrow(300, 200), tmuxShown);
  const std::string tmuxMove =
      hosts::UpdateGraphicsFrame(inTmux, 120, 40, picture, Arrow(301, 250), tmuxShown);
  // tmux puts the outer cursor home after each passthrough: the move goes in the same one.
  EXPECT_NE(tmuxMove.find("\x1bPtmux;\x1b\x1b[21;51H\x1b\x1b_Ga=p,i=6405"), std::string::npos);
  EXPECT_LT(tmuxMove.size(), 200u);

  // The image as Python's imaging library reads it: the arrow white over black, every other
  // pixel transparent.
  if (!testing_support::HavePil()) GTEST_SKIP() << "python3 with PIL is missing";
  const hosts::KittyPointerFrame expected =
      hosts::KittyPointerOver(caps, 120, 40, BlackPicture(), Arrow(300, 200));
  const std::string out = ReadPng(image, true);
  const size_t eol = out.find('\n');
  EXPECT_EQ(out.substr(0, eol),
            std::to_string(expected.Width) + " " + std::to_string(expected.Height));
  std::string pixels;
  for (uint8_t p : expected.Pixels) {
    const platform::Rgb c = p == hosts::KittyPointerFrame::Transparent ? platform::Rgb{} : Vga[p];
    pixels += {static_cast<char>(c.R), static_cast<char>(c.G), static_cast<char>(c.B),
               static_cast<char>(p == hosts::KittyPointerFrame::Transparent ? 0 : 255)};
  }
  EXPECT_EQ(out.substr(eol + 1), pixels);
  EXPECT_NE(pixels.find("\xff\xff\xff\xff"), std::string::npos);
}

}  // namespace
