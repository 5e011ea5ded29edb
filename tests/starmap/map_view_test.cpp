// The map view: keys that move, zoom and switch, clicks and the right-button snap,
// free-mouse motion, the file name dialogue, the side panel, saving the picture, and
// which settings survive closing the map.
#include "starmap/map_view.h"

#include "platform/vga.h"
#include "starmap/map_fixture.h"
#include "starmap/pcx_writer.h"

namespace {

using starmap_testing::MapTest;

class MapViewTest : public MapTest {
 public:
  struct View {
    int32_t X, Y, Z, DX, DZ;
    bool operator==(const View&) const = default;
  };

 protected:
  // Runs the map on the catalogue with Script and then Esc; checks that it returns in text
  // mode with LastKey 27 and every scripted step used.
  void RunMap(const std::string& script) {
    Keys(script);
    Keys("Esc");
    starmap::ShowStarMap(store::ListHead);
    EXPECT_FALSE(platform::GraphicsActive());
    EXPECT_EQ(console::LastKey, 27);
    EXPECT_TRUE(host.ScriptDone());
  }
  static View Current() {
    return {starmap::MapCentreX, starmap::MapCentreY, starmap::MapCentreZ, starmap::MapDX,
            starmap::MapDZ};
  }
  // Redraws the map as it stood at the end, for looking at its pixels.
  static void Redraw() {
    OpenForDrawing();
    starmap::DrawMap(store::ListHead);
  }
};

std::ostream& operator<<(std::ostream& out, const MapViewTest::View& v) {
  return out << v.X << "/" << v.Y << "/" << v.Z << " d" << v.DX << "/" << v.DZ;
}

TEST_F(MapViewTest, KeysMoveTheCentreAndChangeTheScale) {
  const struct {
    const char* Script;
    View Expected;
  } cases[] = {
      {"", {0, 0, 0, 1500, 1500}},
      {"Up\nUp\nRight", {100, 0, 200, 1500, 1500}},
      {"Down\nLeft\nLeft", {-200, 0, -100, 1500, 1500}},
      {"+\n+\n+", {0, 0, 0, 1800, 1800}},
      // 14 steps reach 100, the 15th changes nothing, and "+" then goes up again.
      {"-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-", {0, 0, 0, 100, 100}},
      {"-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n+", {0, 0, 0, 200, 200}},
      // Other extended keys and unused characters change nothing.
      {"Home\nF4\nPgDn\nx\nq\n,", {0, 0, 0, 1500, 1500}},
  };
  for (const auto& c : cases) {
    RunMap(c.Script);
    EXPECT_EQ(Current(), c.Expected) << c.Script;
  }
}

TEST_F(MapViewTest, OpensAtTheReferencePointAndEndsOnAnyCode27) {
  console::RefX = 1200;
  console::RefY = -340;
  console::RefZ = 880;
  RunMap("Left");
  EXPECT_EQ(Current(), (View{1100, -340, 880, 1500, 1500}));
  EXPECT_EQ(starmap::MapDY, 500000);
  // An extended key whose scan code is 27 ends the map as well.
  hosts::ScriptEvent extended27;
  extended27.Scan = 27;
  host.Add({extended27});
  starmap::ShowStarMap(store::ListHead);
  EXPECT_FALSE(platform::GraphicsActive());
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(console::LastKey, 27);
  EXPECT_TRUE(console::LastKeyExtended);
}

TEST_F(MapViewTest, DigitsToggleKindsInKeyOrderAndZeroTheNames) {
  for (char digit = '1'; digit <= '9'; ++digit) {
    for (bool& visible : store::KindVisible) visible = true;
    RunMap(std::string(1, digit));
    const store::ObjectKind kind = store::KindKeyOrder[digit - '1'];
    for (int k = 0; k < store::KindCount; ++k)
      EXPECT_EQ(store::KindVisible[k], k != kind) << "key " << digit << " kind " << k;
  }
  for (bool& visible : store::KindVisible) visible = true;
  RunMap("0\n3\n3\n3");
  EXPECT_TRUE(store::ShowNames);
  EXPECT_FALSE(store::KindVisible[store::KindNE]);
}

TEST_F(MapViewTest, LeftClicksMoveTheCentreByThePixelScale) {
  host.SetMouse(true);
  const struct {
    const char* Script;
    View Expected;
  } cases[] = {
      // 1500/220 x 10 = 68.18...: truncated.
      {"mouse 250 240\npress left\nrelease", {68, 0, 0, 1500, 1500}},
      {"mouse 240 240\npress left\nrelease", {0, 0, 0, 1500, 1500}},
      {"mouse 230 250\npress left\nrelease", {-68, 0, -68, 1500, 1500}},
      // The quotient first: 1600/220 x 1 = 7.27 -> 7.
      {"+\nmouse 241 239\npress left\nrelease", {7, 0, 7, 1600, 1600}},
      // Wide mode measures from (310, 240); the range lets the cursor reach x = 620.
      {"M\nmouse 639 459\npress left\nrelease", {2113, 0, -1493, 1500, 1500}},
      // A key typed while the button is held is not read, and dropped by the next wait.
      {"mouse 250 240\npress left\nq\nmouse 300 300\nrelease", {68, 0, 0, 1500, 1500}},
  };
  for (const auto& c : cases) {
    starmap::MapWithPanel = true;
    RunMap(c.Script);
    EXPECT_EQ(Current(), c.Expected) << c.Script;
  }
  // A script that ends with the button held ends the run instead of waiting forever.
  Keys("press left\nEsc");
  EXPECT_THROW(starmap::ShowStarMap(store::ListHead), hosts::ScriptExhausted);
}

TEST_F(MapViewTest, RightClickSnapsToTheNearestVisibleObject) {
  host.SetMouse(true);
  store::ListHead->Y = 0;
  Append(store::KindGS, 100, 7, 0);
  Append(store::KindNE, 60, 8, 10);
  Append(store::KindGS, 76, 9, 10);  // as near to (68, 0) as the NE: the earlier stays
  Append(store::KindUS, 68, 5, 0);   // on the spot, but hidden in the last case
  console::RefY = 55;
  const struct {
    const char* Script;
    View Expected;
  } cases[] = {
      {"mouse 250 240\npress right\nrelease", {68, 5, 0, 1500, 1500}},
      {"7\nmouse 250 240\npress right\nrelease", {60, 8, 10, 1500, 1500}},
      // Both buttons only centre.
      {"mouse 250 240\npress both\nrelease", {68, 55, 0, 1500, 1500}},
  };
  for (const auto& c : cases) {
    for (bool& visible : store::KindVisible) visible = true;
    RunMap(c.Script);
    EXPECT_EQ(Current(), c.Expected) << c.Script;
  }
  // With every kind hidden the head wins and the centre's Y becomes 0 as well.
  for (bool& visible : store::KindVisible) visible = false;
  RunMap("mouse 250 240\npress right\nrelease");
  EXPECT_EQ(Current(), (View{0, 0, 0, 1500, 1500}));
}

TEST_F(MapViewTest, FreeMouseMovesTheCentreByMotion) {
  host.SetMouse(true);
  // 22 units right and 11 up: 1500/220 x 22 = 150, x 11 = 75.
  RunMap("F\nmotion 22 -11");
  EXPECT_TRUE(starmap::FreeMouse);
  EXPECT_EQ(Current(), (View{150, 0, 75, 1500, 1500}));
  // Without free-mouse mode motion is no event: the next key ends the map.
  RunMap("F\nmotion 50 50");
  EXPECT_FALSE(starmap::FreeMouse);
  EXPECT_EQ(Current(), (View{0, 0, 0, 1500, 1500}));
}

TEST_F(MapViewTest, ClicksInFreeMouseModeLandOnTheCentre) {
  host.SetMouse(true);
  store::ListHead->X = store::ListHead->Z = 5000;  // far from the centre
  Append(store::KindGS, 100, 7, 60);
  Append(store::KindNE, -900, 8, 900);
  const struct {
    const char* Script;
    View Expected;
  } cases[] = {
      // The pointer was never moved (the terminal's last report, clamped, is 20/20); each
      // pass puts the hidden cursor back on the centre, so a click there keeps the centre.
      {"F\npress left\nrelease", {0, 0, 0, 1500, 1500}},
      // Motion first moves the centre; the click after it lands on the new centre.
      {"F\nmotion 22 -11\npress left\nrelease", {150, 0, 75, 1500, 1500}},
      // A right click snaps to the object nearest to the centre.
      {"F\npress right\nrelease", {100, 7, 60, 1500, 1500}},
  };
  for (const auto& c : cases) {
    starmap::FreeMouse = false;
    RunMap(c.Script);
    EXPECT_EQ(Current(), c.Expected) << c.Script;
  }
}

TEST_F(MapViewTest, CursorFollowsTheVisibilityCounterThroughTheLoop) {
  host.SetMouse(true);
  const struct {
    const char* Script;
    bool Visible;
    int X, Y;
  } cases[] = {
      {"mouse 400 300", true, 400, 300},
      // Free mouse hides the cursor for the passes that follow and puts it at the centre.
      {"mouse 400 300\nF", false, 240, 240},
      {"M\nmouse 400 300\nF", false, 320, 240},
      {"F\nF", true, 240, 240},
      // Reopening after the dialogue shows it even in free-mouse mode; switching free
      // mouse off then shows it once more, which a shown cursor stays.
      {"F\nD\nEnter", true, 240, 240},
      {"F\nD\nEnter\nF", true, 240, 240},
  };
  for (const auto& c : cases) {
    starmap::MapWithPanel = true;
    starmap::FreeMouse = false;
    Keys(c.Script);
    // The script ends in the map's wait, with graphics still open.
    EXPECT_THROW(starmap::ShowStarMap(store::ListHead), hosts::ScriptExhausted) << c.Script;
    const platform::MouseCursorView cursor = platform::MouseCursorForHost();
    EXPECT_EQ(cursor.Visible, c.Visible) << c.Script;
    EXPECT_EQ(cursor.X, c.X) << c.Script;
    EXPECT_EQ(cursor.Y, c.Y) << c.Script;
  }
}

TEST_F(MapViewTest, FileNameDialogueStartsEmptyAndKeepsTheView) {
  const struct {
    const char* Script;
    const char* Name;
  } cases[] = {
      {"D\nEnter", "noname"},
      {"D\ntext:sektor7\nEnter", "sektor7"},
      {"D\ntext:abcdefghijk\nEnter", "abcdefgh"},
      {"D\ntext:../a/b\nEnter", "..ab"},
      {"D\ntext:/\nEnter", "noname"},
  };
  for (const auto& c : cases) {
    starmap::PcxBaseName = "alt";
    RunMap(std::string("Right\n") + c.Script);
    EXPECT_EQ(starmap::PcxBaseName, c.Name) << c.Script;
    EXPECT_EQ(Current(), (View{100, 0, 0, 1500, 1500})) << c.Script;
  }
  // The dialogue asks in light green on the text screen.
  Keys("D");
  EXPECT_THROW(starmap::ShowStarMap(store::ListHead), hosts::ScriptExhausted);
  ExpectRowStarts(1, "Dateiname: ");
  EXPECT_EQ(Attr(1, 1), 0x0A);
}

TEST_F(MapViewTest, PictureNamesWithUmlautsAreUtf8FileNames) {
  RunMap("D\ntext:Gr\xC3\xB6\xC3\x9F" "e\nEnter\nS");
  EXPECT_EQ(starmap::PcxBaseName, "Gr\x94\xE1" "e");
  EXPECT_TRUE(std::filesystem::exists("Gr\xC3\xB6\xC3\x9F" "e.pcx"));
}

TEST_F(MapViewTest, SettingsSurviveReopeningWhileTheViewStartsAnew) {
  console::RefX = 5;
  console::RefY = 6;
  console::RefZ = 7;
  RunMap("M\nF\nD\ntext:karte\nEnter\n1\n0\n+\nRight");
  RunMap("");
  EXPECT_FALSE(starmap::MapWithPanel);
  EXPECT_TRUE(starmap::FreeMouse);
  EXPECT_EQ(starmap::PcxBaseName, "karte");
  EXPECT_FALSE(store::KindVisible[store::KindPS]);
  EXPECT_TRUE(store::ShowNames);
  EXPECT_EQ(Current(), (View{5, 6, 7, 1500, 1500}));
}

TEST_F(MapViewTest, FrameAndCrossFollowTheMode) {
  const struct {
    bool WithPanel;
    int Right, OriginX;
  } cases[] = {{true, 460, 240}, {false, 620, 310}};
  for (const auto& c : cases) {
    starmap::MapWithPanel = c.WithPanel;
    Redraw();
    for (int x : {20, c.Right}) EXPECT_EQ(platform::PixelAt(x, 100), 15) << x;
    for (int y : {20, 460}) EXPECT_EQ(platform::PixelAt(300, y), 15) << y;
    EXPECT_EQ(platform::PixelAt(c.Right + 1, 100), 0);
    for (int d : {-10, 0, 10}) {
      EXPECT_EQ(platform::PixelAt(c.OriginX + d, 240), 7) << d;
      EXPECT_EQ(platform::PixelAt(c.OriginX, 240 + d), 7) << d;
    }
    EXPECT_EQ(platform::PixelAt(c.OriginX + 11, 240), 0);
    // The panel is there only beside the square map (inside the wide map's frame).
    int panelPixels = 0;
    for (int y = 21; y < 460; ++y)
      for (int x = 470; x < 620; ++x) panelPixels += platform::PixelAt(x, y) != 0;
    if (c.WithPanel)
      EXPECT_GT(panelPixels, 1000);
    else
      EXPECT_EQ(panelPixels, 0);
  }
}

TEST_F(MapViewTest, PanelShowsSwitchesAndFigures) {
  store::KindVisible[store::KindOP] = false;
  starmap::MapCentreX = -42;
  starmap::MapCentreY = 0;
  starmap::MapCentreZ = 1234567;
  starmap::MapDX = starmap::MapDZ = 300;
  starmap::MapDY = 500000;
  starmap::PcxBaseName = "noname";
  Redraw();
  // Each line as the font draws it on its own, in the colour the panel gives it.
  const struct {
    int X, Y;
    const char* Text;
    uint8_t Color;
  } lines[] = {
      {470, 20, "1 = PS", 7},       {600, 20, "AN", 7},
      {470, 60, "2 = OP", 15},      {600, 60, "AUS", 15},
      {600, 80, "AN", 15},          {470, 220, "0 = Namen AUS", 15},
      {470, 260, "X : -42", 15},    {470, 300, "Z : 1234567", 15},
      {470, 320, "dX : 300", 15},   {470, 340, "dY : 500000", 15},
      {470, 380, "(D)ateiname: noname.pcx", 15},
      {470, 440, "(F)reie Maus", 15},
  };
  std::vector<std::string> drawn;
  for (const auto& line : lines) drawn.push_back(Picture(line.X, line.Y, 30, 14));
  for (size_t i = 0; i < std::size(lines); ++i) {
    const auto& line = lines[i];
    // The text alone, cut to the same 30 pixels (later lines lie below the 14 rows).
    EXPECT_EQ(drawn[i], TextPicture(line.X, line.Y, line.Text, line.Color, 30)) << line.Text;
  }
}

TEST_F(MapViewTest, SavedPictureHoldsTheScreenAsAnIndependentReaderSees) {
  Append(store::KindGS, 850, 0, -750);    // after Right: 110 pixels right and down
  Append(store::KindBH, -650, 0, 750);    // 110 left and up
  Append(store::KindMH, 5000, 0, 0);      // outside the window
  RunMap("Right\nS");
  Redraw();
  const std::vector<uint8_t> screen = starmap_testing::ScreenPixels();
  starmap_testing::DecodedPicture picture;
  if (!starmap_testing::DecodeIndependently("noname.pcx", picture))
    GTEST_SKIP() << "neither Python's imaging library nor ImageMagick is installed";
  ASSERT_EQ(picture.Width, 640);
  ASSERT_EQ(picture.Height, 480);
  ASSERT_EQ(picture.Pixels.size(), screen.size());
  EXPECT_TRUE(picture.Pixels == screen) << "the picture differs from the planes";
  auto at = [&](int x, int y) { return picture.Pixels[static_cast<size_t>(y) * 640 + x]; };
  EXPECT_EQ(at(20, 20), 15);
  EXPECT_EQ(at(240, 240), 7);
  EXPECT_EQ(at(347, 347), 10);  // the gas cloud's square around (350, 350)
  EXPECT_EQ(at(130, 126), 10);  // the black hole's tip above (130, 130)
  EXPECT_EQ(at(0, 0), 0);
  ASSERT_EQ(picture.Palette.size(), 48u);
  EXPECT_EQ(std::vector<uint8_t>(picture.Palette.begin() + 18, picture.Palette.begin() + 21),
            (std::vector<uint8_t>{168, 84, 0}));
  EXPECT_EQ(std::vector<uint8_t>(picture.Palette.begin() + 24, picture.Palette.begin() + 27),
            (std::vector<uint8_t>{84, 84, 84}));
}

TEST_F(MapViewTest, APictureThatCannotBeWrittenIsReportedAndTheMapGoesOn) {
  std::filesystem::create_directory("noname.pcx");
  Keys("S");
  EXPECT_THROW(starmap::ShowStarMap(store::ListHead), hosts::ScriptExhausted);
  ExpectRowStarts(12, "Bild nicht gespeichert (Fehler 5): Zugriff verweigert.");
  EXPECT_EQ(Attr(1, 12), 0xCF);
  platform::ClearKeyBuffer();
  const int32_t before = Current().DX;
  RunMap("S\nEnter\n+");  // the map is back after the key and takes keys again
  EXPECT_GT(Current().DX, before);
  EXPECT_TRUE(std::filesystem::is_directory("noname.pcx"));
}

}  // namespace
