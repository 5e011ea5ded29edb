// The graphics screen through the kitty protocol: the chunks decoded again and the PNG read
// by Python's imaging library, tmux passthrough, and only our own images deleted.
#include "hosts/graphics/terminal_graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/graphics/frame_readers.h"
#include "hosts/graphics/kitty_frames.h"
#include "support/independent_reader.h"
#include "support/scratch_folder.h"

namespace {

using namespace graphics_testing;

TEST(TerminalGraphicsKitty, ChunkedPngReplacesTheImageByIdAtTheTopLeft) {
  GraphicsPicture picture = NoisePicture();
  std::string frame =
      hosts::RenderGraphicsFrame(Caps(PixelProtocol::Kitty, 10, 20), 120, 40, picture);
  EXPECT_EQ(frame.substr(0, 3), "\x1b[H");
  std::vector<KittyChunk> chunks = KittyChunks(frame);
  ASSERT_GT(chunks.size(), 2u);
  // 40 rows of 20 px = 800 px high; 107 columns of 10 px = 1070 px wide: 4:3.
  EXPECT_EQ(chunks[0].Keys, "a=T,f=100,i=6404,p=1,q=2,C=1,c=107,r=40,m=1");
  std::string payload;
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_LE(chunks[i].Payload.size(), 4096u);
    if (i + 1 < chunks.size()) {
      EXPECT_EQ(chunks[i].Payload.size() % 4, 0u);
    }
    if (i > 0) {
      EXPECT_EQ(chunks[i].Keys, i + 1 < chunks.size() ? "m=1" : "m=0");
    }
    payload += chunks[i].Payload;
  }
  // The payload as Python's base64 and imaging library read it: a 640x480 4-bit palette
  // picture with the VGA colours and every pixel of the picture.
  if (!testing_support::HavePil()) GTEST_SKIP() << "python3 with PIL is missing";
  testing_support::ScratchFolder folder;
  testing_support::WriteFile("payload", payload);
  std::string out = testing_support::RunPython(
      "import sys, base64, io\nfrom PIL import Image\n"
      "data = base64.b64decode(open(sys.argv[1]).read(), validate=True)\n"
      "im = Image.open(io.BytesIO(data))\nim.load()\n"
      "sys.stdout.write(\"%d %d %s %d %s\\n\" % (im.size[0], im.size[1], im.mode, data[24], "
      "bytes(im.getpalette()[36:39]).hex()))\n"
      "sys.stdout.flush()\nsys.stdout.buffer.write(bytes(im.getdata()))",
      "payload");
  size_t eol = out.find('\n');
  ASSERT_NE(eol, std::string::npos) << out;
  EXPECT_EQ(out.substr(0, eol), "640 480 P 4 ff5555");
  EXPECT_EQ(out.substr(eol + 1), std::string(picture.Pixels.begin(), picture.Pixels.end()));
}

TEST(TerminalGraphicsKitty, InsideTmuxEveryChunkGoesThroughPassthrough) {
  TerminalGraphicsCaps caps = Caps(PixelProtocol::Kitty, 10, 20);
  caps.InTmux = true;
  std::string frame = hosts::RenderGraphicsFrame(caps, 80, 25, NoisePicture());
  size_t wrapped = 0;
  for (size_t at = frame.find("\x1bPtmux;"); at != std::string::npos;
       at = frame.find("\x1bPtmux;", at + 1)) {
    size_t end = frame.find("\x1b\\", at + 7);
    while (end != std::string::npos && frame[end - 1] == '\x1b')
      end = frame.find("\x1b\\", end + 2);
    std::string inner = frame.substr(at + 7, end - at - 7);
    // Every ESC inside is doubled.
    for (size_t e = inner.find('\x1b'); e != std::string::npos; e = inner.find('\x1b', e + 2))
      ASSERT_EQ(inner[e + 1], '\x1b');
    // tmux puts the outer cursor home after each passthrough: each chunk brings its cell.
    EXPECT_EQ(inner.substr(0, 4), "\x1b\x1b[H");
    ++wrapped;
  }
  EXPECT_EQ(wrapped, KittyChunks(frame).size());
  EXPECT_EQ(hosts::ClearGraphicsFrame(caps),
            "\x1bPtmux;\x1b\x1b_Ga=d,d=I,i=6405,q=2\x1b\x1b\\\x1b\\"
            "\x1bPtmux;\x1b\x1b_Ga=d,d=I,i=6404,q=2\x1b\x1b\\\x1b\\"
            "\x1b[0;40m\x1b[2J\x1b[0m\x1b[H");
  EXPECT_EQ(hosts::ClearGraphicsFrame(Caps(PixelProtocol::Blocks)),
            "\x1b[0;40m\x1b[2J\x1b[0m\x1b[H");
}

}  // namespace
