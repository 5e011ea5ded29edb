// Graphics start-up: the registration report, the critical error screen and its exit
// code, and opening the graphics mode with the mouse reset every time.
#include "starmap/graphics_startup.h"

#include "starmap/map_fixture.h"

namespace {

using starmap_testing::MapTest;

// Drives graphics registration and opening against the headless host and reads the results back
// from the text screen, the exit code and the mouse cursor. Registration comes first, because
// opening graphics needs the driver and font it registers. The failing cases swap one linked block
// for a damaged one, and the base fixture points both back before each test.
class StartupTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // The base fixture has already registered both blocks; clearing them leaves the registering to
    // RegisterGraphics itself.
    platform::ResetGraphRegistrations();
  }
  // A block that is neither a driver nor a font.
  static constexpr char DamagedBlock[64] = "pk\x08\x08 damaged";
};

TEST_F(StartupTest, NormalStartReportsBothRegistrationsAndSetsTheSettings) {
  // These three values differ from the fixture's defaults, so the checks below pass only if
  // RegisterGraphics sets them.
  starmap::MapWithPanel = false;
  starmap::FreeMouse = true;
  starmap::PcxBaseName = "alt";
  starmap::RegisterGraphics();
  EXPECT_EQ(Text(1, 1, 33), "Registriere den EGAVGAdriver : OK");
  EXPECT_EQ(Text(2, 1, 30), "Registriere den SmallFont : OK");
  EXPECT_EQ(Text(3, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Text(4, 1, 16), "Programm bereit!");
  // The width counts characters, not bytes: ß is two bytes in UTF-8 but one of the 10 columns.
  EXPECT_EQ(Text(6, 1, 10), "Viel Spa\xC3\x9F!");
  EXPECT_EQ(platform::CursorRow(), 7);
  EXPECT_TRUE(starmap::MapWithPanel);
  EXPECT_FALSE(starmap::FreeMouse);
  EXPECT_EQ(starmap::PcxBaseName, "noname");
  // Both are registered: the map's graphics open with the stroked font.
  starmap::OpenGraphics();
  EXPECT_TRUE(platform::GraphicsActive());
  EXPECT_GT(platform::TextWidth("A"), 0);
}

TEST_F(StartupTest, FailedDriverEndsWithTheCriticalErrorScreenBeforeTheFont) {
  starmap::LinkedDriver = DamagedBlock;
  console::SetColors(7, 0);
  EXPECT_EQ(ExitCodeOf([] { starmap::RegisterGraphics(); }), 1);
  EXPECT_EQ(Row(1).substr(0, 48), "Registriere den EGAVGAdriver : Kritischer Fehler");
  EXPECT_EQ(Attr(1, 1), 0x07);
  // The report up to and including the blank after the colon fills 31 columns, so the error word
  // starts at column 32.
  EXPECT_EQ(Attr(32, 1), 0x0C);  // light red on black
  EXPECT_EQ(Text(3, 1, 40), "Es ist ein kritischer Fehler aufgetreten");
  EXPECT_EQ(Attr(1, 3), 0x0F);  // white on black from here on
  EXPECT_EQ(Text(4, 1, 27), "Das Programm wurde beendet!");
  EXPECT_EQ(Text(6, 1, 53), "Sollte der Fehler weiterhin auftauchen, schreiben Sie");
  EXPECT_EQ(Text(7, 1, 9), "Bitte an:");
  EXPECT_EQ(Text(12, 1, 31), "oder senden Sie eine E-Mail an:");
  EXPECT_NE(Row(13).find("    (g\xC3\xBCltig bis Ende 1997)"), std::string::npos);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row).find("SmallFont"), std::string::npos);
}

TEST_F(StartupTest, FailedFontEndsWithExitCodeOneAfterTheDriver) {
  starmap::LinkedFont = DamagedBlock;
  EXPECT_EQ(ExitCodeOf([] { starmap::RegisterGraphics(); }), 1);
  EXPECT_EQ(Text(1, 1, 33), "Registriere den EGAVGAdriver : OK");
  EXPECT_EQ(Text(2, 1, 45), "Registriere den SmallFont : Kritischer Fehler");
  // One row lower than after a driver failure, since the driver's OK line comes first.
  EXPECT_EQ(Text(4, 1, 40), "Es ist ein kritischer Fehler aufgetreten");
  EXPECT_EQ(Row(5).find("Programm bereit"), std::string::npos);
}

TEST_F(StartupTest, EveryOpeningResetsTheMouseAndShowsItsCursorOnce) {
  host.SetMouse(true);
  starmap::RegisterGraphics();
  starmap::OpenGraphics();
  platform::MouseCursorView cursor = platform::MouseCursorForHost();
  EXPECT_TRUE(cursor.Visible);
  EXPECT_EQ(cursor.X, 320);
  EXPECT_EQ(cursor.Y, 240);
  // Hiding twice means a single show would not bring the cursor back; only a reset on reopening
  // does.
  starmap::MouseHide();
  starmap::MouseHide();
  starmap::CloseGraphics();
  EXPECT_FALSE(platform::GraphicsActive());
  starmap::OpenGraphics();
  EXPECT_TRUE(platform::MouseCursorForHost().Visible);
  EXPECT_EQ(platform::TextHeight(), 14);  // magnification 4 again
}

}  // namespace
