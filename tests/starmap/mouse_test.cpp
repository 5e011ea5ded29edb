// The map's mouse: the reset with the map's cursor, range and centre by mode, the click
// reported after release at the first poll's position, and the map's event wait.
#include "starmap/mouse.h"

#include "starmap/map_fixture.h"

namespace {

using starmap_testing::MapTest;

class MouseTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    OpenForDrawing();
  }
};

TEST_F(MouseTest, WithoutADriverNothingIsEverReported) {
  starmap::MouseInit(true);
  EXPECT_FALSE(platform::MouseCursorForHost().Visible);
  EXPECT_FALSE(starmap::MousePollClick());
  EXPECT_TRUE(starmap::MouseButtonsUp());
  starmap::MouseMotion m = starmap::MouseReadMotion();
  EXPECT_EQ(m.H, 0);
  EXPECT_EQ(m.V, 0);
  // The wait in free-mouse mode ends only with the key.
  Keys("x");
  starmap::WaitMapEvent(true, true);
  EXPECT_EQ(console::LastKey, 'x');
  EXPECT_FALSE(starmap::MouseClicked);
}

TEST_F(MouseTest, ResetInstallsTheArrowAndTheRangeOfTheMode) {
  host.SetMouse(true);
  starmap::MouseInit(true);
  platform::MouseCursorView cursor = platform::MouseCursorForHost();
  EXPECT_TRUE(cursor.Visible);
  EXPECT_EQ(cursor.X, 320);
  EXPECT_EQ(cursor.Y, 240);
  EXPECT_EQ(cursor.HotX, 0);
  EXPECT_EQ(cursor.HotY, 0);
  const uint16_t arrow[8] = {0x8000, 0xE000, 0xF800, 0xFE00, 0xD800, 0x0C00, 0x0600, 0x0300};
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(cursor.ScreenMask[row], 0xFFFF);
    EXPECT_EQ(cursor.CursorMask[row], row < 8 ? arrow[row] : 0) << "row " << row;
  }
  const struct {
    bool WithPanel;
    int PointerX, PointerY, X, Y, CentreX;
  } cases[] = {{true, 600, 470, 460, 460, 240}, {true, 0, 0, 20, 20, 240},
               {false, 639, 479, 620, 460, 320}, {false, 5, 300, 20, 300, 320}};
  for (const auto& c : cases) {
    starmap::MouseSetRange(c.WithPanel);
    platform::MouseHostInput(c.PointerX, c.PointerY, 0);
    starmap::MousePollClick();
    EXPECT_EQ(starmap::MouseX, c.X) << c.PointerX;
    EXPECT_EQ(starmap::MouseY, c.Y) << c.PointerY;
    starmap::MouseCentre(c.WithPanel);
    starmap::MousePollClick();
    EXPECT_EQ(starmap::MouseX, c.CentreX);
    EXPECT_EQ(starmap::MouseY, 240);
  }
}

TEST_F(MouseTest, ClickCountsAfterReleaseAtTheFirstPollsPosition) {
  host.SetMouse(true);
  starmap::MouseInit(true);
  Keys("mouse 250 240\npress left\nmouse 300 300\nrelease");
  starmap::WaitMapEvent(false, true);
  EXPECT_TRUE(starmap::MouseClicked);
  EXPECT_EQ(starmap::MouseX, 250);
  EXPECT_EQ(starmap::MouseY, 240);
  EXPECT_EQ(starmap::MouseButtons, 1);
  EXPECT_EQ(console::LastKey, ' ');
  EXPECT_TRUE(host.ScriptDone());  // the release came before the click was reported

  const struct {
    int Buttons;
    bool Click;
    int16_t Reported;
  } cases[] = {{1, true, 1}, {2, true, 2}, {3, true, 3}, {4, false, 0}, {5, true, 1}};
  for (const auto& c : cases) {
    platform::MouseHostInput(100, 100, c.Buttons);
    if (c.Click) Keys("release");
    EXPECT_EQ(starmap::MousePollClick(), c.Click) << c.Buttons;
    EXPECT_EQ(starmap::MouseButtons, c.Reported) << c.Buttons;
    platform::MouseHostInput(100, 100, 0);
  }
}

TEST_F(MouseTest, APressAndReleaseBeforeThePollIsOneClick) {
  // A tap: both reports reach the driver before the map looks (one read of the terminal).
  host.SetMouse(true);
  starmap::MouseInit(true);
  platform::MouseHostInput(250, 240, 1);
  platform::MouseHostInput(250, 240, 0);
  EXPECT_TRUE(starmap::MousePollClick());
  EXPECT_EQ(starmap::MouseButtons, 1);
  EXPECT_EQ(starmap::MouseX, 250);
  // Seen once: the next poll finds the buttons up and nothing new.
  EXPECT_FALSE(starmap::MousePollClick());
  // A right tap while the left is held adds the right button to that click.
  platform::MouseHostInput(250, 240, 1);
  platform::MouseHostInput(250, 240, 3);
  platform::MouseHostInput(250, 240, 1);
  Keys("release");
  EXPECT_TRUE(starmap::MousePollClick());
  EXPECT_EQ(starmap::MouseButtons, 3);
  // A reset forgets a press nobody saw.
  platform::MouseHostInput(250, 240, 2);
  platform::MouseHostInput(250, 240, 0);
  starmap::MouseInit(true);
  EXPECT_FALSE(starmap::MousePollClick());
}

TEST_F(MouseTest, KeysWaitingAtTheStartAreDroppedAndExtendedKeysRead) {
  host.SetMouse(true);
  starmap::MouseInit(true);
  host.TypeAhead("a\nb");
  Keys("Up");
  starmap::MouseClicked = true;
  starmap::WaitMapEvent(false, true);
  EXPECT_EQ(console::LastKey, 72);
  EXPECT_TRUE(console::LastKeyExtended);
  EXPECT_FALSE(starmap::MouseClicked);
  Keys("+");
  starmap::WaitMapEvent(false, true);
  EXPECT_EQ(console::LastKey, '+');
  EXPECT_FALSE(console::LastKeyExtended);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(MouseTest, FreeMouseReportsMotionAndPutsTheCursorBack) {
  host.SetMouse(true);
  starmap::MouseInit(false);
  console::LastKeyExtended = true;
  Keys("motion 0 0\nmotion 7 -3");
  starmap::MouseMotion m = starmap::WaitMapEvent(true, false);
  EXPECT_EQ(m.H, 7);
  EXPECT_EQ(m.V, -3);
  EXPECT_EQ(console::LastKey, ' ');
  EXPECT_TRUE(console::LastKeyExtended);  // as it was
  EXPECT_FALSE(starmap::MouseClicked);
  EXPECT_EQ(platform::MouseCursorForHost().X, 320);  // back at the centre of the wide map
  EXPECT_EQ(platform::MouseCursorForHost().Y, 240);

  // A press while moving is a click, seen before the motion of the same pass.
  platform::MouseHostMotion(5, 5);
  platform::MouseHostInput(200, 200, 1);
  Keys("release");
  m = starmap::WaitMapEvent(true, false);
  EXPECT_TRUE(starmap::MouseClicked);
  EXPECT_EQ(starmap::MouseX, 200);
  EXPECT_EQ(m.H, 0);
}

}  // namespace
