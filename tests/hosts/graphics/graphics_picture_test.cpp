// The picture the frames are made of: the mouse cursor drawn over it as the driver draws
// it, and the test whether anything drawn changed at all.
#include "hosts/graphics/graphics_picture.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "hosts/graphics/frame_readers.h"
#include "hosts/headless/headless_host.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "platform/vga.h"
#include "support/mouse_calls.h"

namespace {

using namespace graphics_testing;

TEST(TerminalGraphicsCursor, ComposedWithAndXorMasksOverThePictureOnly) {
  GraphicsPicture picture = BlackPicture();
  Fill(picture, 100, 101, 120, 101, 7);  // grey under row 1 of the cursor
  picture.Pixels[103 * W + 100] = 7;
  platform::MouseCursorView cursor;
  cursor.Visible = true;
  cursor.X = 102;
  cursor.Y = 102;
  cursor.HotX = 2;
  cursor.HotY = 2;  // the cursor's top-left lies at (100, 100)
  const uint16_t arrow[8] = {0x8000, 0xE000, 0xF800, 0xFE00, 0xD800, 0x0C00, 0x0600, 0x0300};
  for (int r = 0; r < 16; ++r) {
    cursor.ScreenMask[r] = 0xFFFF;
    cursor.CursorMask[r] = r < 8 ? arrow[r] : 0;
  }
  cursor.ScreenMask[3] = 0x7FFF;  // the leftmost pixel of row 3 is cleared before the XOR
  GraphicsPicture composed = picture;
  hosts::ComposeMouseCursor(composed, cursor);
  EXPECT_EQ(composed.At(100, 100), 15);  // black inverted
  EXPECT_EQ(composed.At(101, 100), 0);   // outside the arrow
  EXPECT_EQ(composed.At(102, 101), 7 ^ 15);
  EXPECT_EQ(composed.At(103, 101), 7);   // grey, beside the arrow
  EXPECT_EQ(composed.At(100, 103), 15);  // cleared, then inverted
  EXPECT_EQ(composed.At(107, 107), 15);  // row 7: 0300h = columns 6 and 7
  EXPECT_EQ(composed.At(105, 107), 0);

  // Clipped at the screen's edge, and a hidden cursor leaves the picture alone.
  cursor.X = 639 + cursor.HotX;
  cursor.Y = 479 + cursor.HotY;
  composed = picture;
  hosts::ComposeMouseCursor(composed, cursor);
  EXPECT_EQ(composed.At(639, 479), 15);
  cursor.Visible = false;
  composed = picture;
  hosts::ComposeMouseCursor(composed, cursor);
  EXPECT_EQ(composed.Pixels, picture.Pixels);
}

// The gate before any of this: whether the planes, the palette, the drawn cursor or the
// size may have changed the picture.
TEST(TerminalGraphicsFrames, FrameIsDueOnlyWhenSomethingThatIsDrawnChanged) {
  hosts::HeadlessHost host;
  host.SetMouse(true);
  platform::InstallHost(&host);
  platform::ResetMouseDriver();
  platform::SetGraphicsMode(true);
  using testing_support::MouseCall;
  MouseCall(0);
  hosts::GraphicsFrameMemo memo;
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 80, 25));  // nothing shown yet
  EXPECT_FALSE(hosts::GraphicsFrameDue(memo, 80, 25));
  MouseCall(3);  // polls of the mouse change nothing drawn
  MouseCall(0x0B);
  MouseCall(4, 100, 100);  // nor moves of a hidden cursor
  EXPECT_FALSE(hosts::GraphicsFrameDue(memo, 80, 25));
  MouseCall(1);  // shown
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 80, 25));
  MouseCall(4, 100, 100);  // put where it is
  MouseCall(3);
  EXPECT_FALSE(hosts::GraphicsFrameDue(memo, 80, 25));
  platform::MouseHostInput(120, 100, 0);  // the person moves it
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 80, 25));
  platform::WritePixel(5, 5, 3);
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 80, 25));
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 100, 25));
  EXPECT_FALSE(hosts::GraphicsFrameDue(memo, 100, 25));
  memo = hosts::GraphicsFrameMemo{};  // a reset memo forces a frame
  EXPECT_TRUE(hosts::GraphicsFrameDue(memo, 100, 25));
  platform::SetGraphicsMode(false);
  platform::InstallHost(nullptr);
}

}  // namespace
