// The symbols of the object kinds, the labels of planetary systems, and the projection of
// the list with its window test.
#include "starmap/object_symbols.h"

#include <algorithm>
#include <random>
#include <string>

#include "starmap/map_fixture.h"

namespace {

using starmap_testing::MapTest;

class SymbolsTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    OpenForDrawing();
  }
};

struct SymbolCase {
  const char* Kind;
  void (*Draw)(int x, int y);
  const char* Expected;  // 13 x 13 pixels around the centre (6,6)
};

TEST_F(SymbolsTest, EverySymbolPixelForPixelEndingInWhite) {
  const SymbolCase cases[] = {
      {"PS", [](int x, int y) { starmap::DrawPlanetSystem(x, y, "Name", 1, 2); },
       ".............\n.............\n.............\n.....FFF.....\n....F...F....\n"
       "...F.....F...\n...F.....F...\n...F.....F...\n....F...F....\n.....FFF.....\n"
       ".............\n.............\n.............\n"},
      {"BH", starmap::DrawBlackHole,
       ".............\n.............\n......A......\n......A......\n.....A.A.....\n"
       ".....A.A.....\n....A...A....\n....A...A....\n...AAAAAAA...\n.............\n"
       ".............\n.............\n.............\n"},
      {"SN", starmap::DrawSupernova,
       ".............\n.............\n.....AAA.....\n...AA...AA...\n...A.....A...\n"
       "..A...A...A..\n..A..A.A..A..\n..A...A...A..\n...A.....A...\n...AA...AA...\n"
       ".....AAA.....\n.............\n.............\n"},
      {"NE", starmap::DrawNeutronStar,
       ".............\n......A......\n......A......\n......A......\n.....AAA.....\n"
       "....A...A....\n....A...A....\n....A...A....\n.....AAA.....\n......A......\n"
       "......A......\n......A......\n.............\n"},
      {"GS", starmap::DrawGasCloud,
       ".............\n.............\n.............\n...AAAAAAA...\n...A.....A...\n"
       "...A.....A...\n...A.....A...\n...A.....A...\n...A.....A...\n...AAAAAAA...\n"
       ".............\n.............\n.............\n"},
      {"UM", starmap::DrawUnknownMass,
       ".............\n.............\n.............\n.............\n....E...E....\n"
       ".....E.E.....\n......E......\n.....E.E.....\n....E...E....\n.............\n"
       ".............\n.............\n.............\n"},
      {"US", starmap::DrawUnknownStar,
       ".............\n.............\n.............\n.............\n......E......\n"
       "......E......\n....EEEEE....\n......E......\n......E......\n.............\n"
       ".............\n.............\n.............\n"},
      {"MH", starmap::DrawMegaBlackHole,
       ".............\n......C......\n.....C.C.....\n....C...C....\n...C..C..C...\n"
       "..C..C.C..C..\n.C..C...C..C.\n..C..C.C..C..\n...C..C..C...\n....C...C....\n"
       ".....C.C.....\n......C......\n.............\n"},
  };
  for (const SymbolCase& c : cases) {
    platform::ClearViewport();
    platform::SetColor(3);
    c.Draw(100, 100);
    EXPECT_EQ(Picture(94, 94, 13, 13), c.Expected) << c.Kind;
    EXPECT_EQ(platform::GetColor(), 15) << c.Kind;
  }
}

TEST_F(SymbolsTest, StarSystemsSetPixelsByTheirNumberOfStars) {
  const struct {
    uint8_t Stars;
    const char* Expected;  // 5 x 5 around the centre
  } cases[] = {
      {0, ".....\n.....\n.....\n.....\n.....\n"},
      {1, ".....\n.....\n..9..\n.....\n.....\n"},
      {2, ".....\n.9...\n.....\n...9.\n.....\n"},
      {3, ".....\n.9...\n...9.\n.9...\n.....\n"},
      {4, "..9..\n.....\n9...9\n.....\n..9..\n"},
      {5, ".....\n.....\n.....\n.....\n.....\n"},
      {255, ".....\n.....\n.....\n.....\n.....\n"},
  };
  for (const auto& c : cases) {
    platform::ClearViewport();
    platform::SetColor(7);
    starmap::DrawStarSystem(50, 50, c.Stars);
    EXPECT_EQ(Picture(48, 48, 5, 5), c.Expected) << int(c.Stars) << " stars";
    EXPECT_EQ(platform::GetColor(), 7) << "the selected colour stays";
  }
}

TEST_F(SymbolsTest, PlanetSystemLabelsOnlyWithNames) {
  const int x = 300, y = 200;
  // Without names: the circle alone.
  starmap::DrawPlanetSystem(x, y, "Purgatory", 12, 44);
  EXPECT_EQ(LitPixels(), 16);

  store::ShowNames = true;
  const struct {
    const char* Name;
    uint8_t Planets, Moons;
    const char* Counts;
  } cases[] = {{"Purgatory", 12, 63, "12,63"}, {"", 0, 44, "0,44"}, {"\x8E" "gir", 255, 7, "255,7"}};
  for (const auto& c : cases) {
    const int nameLeft = x - platform::TextWidth(c.Name) / 2;
    const int countsLeft = x - platform::TextWidth(c.Counts) / 2;
    const std::string name = TextPicture(nameLeft, y + 6, c.Name, 15, 80);
    const std::string counts = TextPicture(countsLeft, y - 12, c.Counts, 15, 80);
    platform::ClearViewport();
    platform::SetColor(4);
    starmap::DrawPlanetSystem(x, y, c.Name, c.Planets, c.Moons);
    EXPECT_EQ(Picture(nameLeft, y + 6, 80, 14), name) << c.Name;
    // The counts' rows end above the circle, which starts 3 rows above the centre.
    EXPECT_EQ(Picture(countsLeft, y - 12, 80, 9), counts.substr(0, 81 * 9)) << c.Name;
    EXPECT_EQ(platform::PixelAt(x, y - 3), 15);
  }
}

class DrawObjectsTest : public SymbolsTest {
 protected:
  static void ClearList() {
    store::FreeObjects(store::ListHead);
    store::ListHead->Next = nullptr;
  }
  // Draws the list as the map does around centre (CX, CZ) with half-widths D.
  void Draw(int32_t cx, int32_t cz, int32_t d, bool withPanel) {
    platform::ClearViewport();
    starmap::DrawObjects(store::ListHead, withPanel ? 240 : 310, 240, cx, cz, d, d, withPanel);
  }
};

// Symbols are stamped from the pixels they were once drawn with; with a recorder of the
// drawing operations they are drawn with lines and circles. Both give the same screen, at
// the edges too, where a symbol is cut off, in either drawing order of overlapping ones.
TEST_F(DrawObjectsTest, StampedSymbolsAreTheDrawnOnesPixelForPixel) {
  struct NoRecorder : platform::DrawingRecorder {
    void Clear() override {}
    void Line(int, int, int, int, uint8_t) override {}
    void Circle(int, int, int, uint8_t) override {}
    void Pixel(int, int, uint8_t) override {}
    void Text(int, int, std::string_view, int, uint8_t) override {}
  };
  ClearList();
  // Every kind (the star systems with 0 to 5 stars) along a line and on the four edges of
  // the wide map's screen, half off it; a few on top of one another.
  const int32_t spots[][2] = {{0, 0},    {2, 1},      {-3, 2},      {2200, 100},   {-2150, 0},
                              {0, 1630}, {50, -1650}, {2255, 1640}, {-2255, -1635}};
  int n = 0;
  for (const auto& spot : spots) {
    for (int kind = 0; kind < store::KindCount; ++kind) {
      store::SpaceObject* p = Append(static_cast<store::ObjectKind>(kind), spot[0] + 7 * (n % 5), 0,
                                     spot[1] - 5 * (n % 3));
      p->PlanetsOrStars = static_cast<int16_t>(n % 6);
      ++n;
    }
  }
  for (bool withPanel : {false, true}) {
    SCOPED_TRACE(withPanel ? "panel" : "wide");
    platform::SetColor(3);
    Draw(0, 0, 1500, withPanel);
    const std::string stamped = Picture(0, 0, 640, 480);
    const uint8_t stampedColor = platform::GetColor();
    NoRecorder recorder;
    platform::SetDrawingRecorder(&recorder);
    platform::SetColor(3);
    Draw(0, 0, 1500, withPanel);
    platform::SetDrawingRecorder(nullptr);
    EXPECT_EQ(stamped, Picture(0, 0, 640, 480));
    EXPECT_EQ(stampedColor, platform::GetColor());
    EXPECT_GT(LitPixels(), 100);
  }
}

// The map on the screen draws from an index by X that passes over the objects out of the
// screen's reach. It must draw exactly what going through the whole list draws: in both
// modes, with names, in sparse and crowded views, where the window's bounds and the
// projection wrap past the ends of the 32-bit coordinates, and for half-widths that make
// every X reachable.
TEST_F(DrawObjectsTest, TheIndexDrawsWhatTheWholeListDraws) {
  ClearList();
  std::mt19937 random(3);
  auto pick = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  constexpr int32_t Max = INT32_MAX, Min = INT32_MIN;
  for (int i = 0; i < 3000; ++i) {
    int32_t x = 0, z = 0;
    switch (i % 4) {
      case 0: x = pick(-4000, 4000), z = pick(-4000, 4000); break;     // around the origin
      case 1: x = pick(Min, Max), z = pick(-3000, 3000); break;        // along X
      case 2: x = pick(Max - 4000, Max), z = pick(-150, 150); break;   // at the top of X
      default: x = pick(Min, Min + 4000), z = pick(-150, 150); break;  // and at its bottom
    }
    store::SpaceObject* p = Append(static_cast<store::ObjectKind>(i % store::KindCount), x, 0, z);
    p->PlanetsOrStars = static_cast<int16_t>(i % 6);
    p->Moons = static_cast<int16_t>(i % 40);
    if (p->Kind == store::KindPS) p->Name = "Sys" + std::to_string(i);
  }
  const struct {
    int32_t Cx, Cz, D;
  } views[] = {{0, 0, 1500},           {0, 0, 100},         {0, 0, 6000},
               {Max - 50, 0, 1500},    {Min + 20, 0, 3000}, {1000, -500, 250},
               {Max, 0, Max},          {0, 0, Max},         {-7, 3, 1000000000},
               {Max - 2000, 0, -5000}, {Max - 50, 0, 100},  {Min + 30, 0, 150}};
  const starmap::MapObjects indexed = starmap::IndexObjects(store::ListHead);
  for (const auto& v : views) {
    for (bool withPanel : {true, false}) {
      for (bool names : {false, true}) {
        SCOPED_TRACE(std::to_string(v.Cx) + "/" + std::to_string(v.Cz) + " d " +
                     std::to_string(v.D) + (withPanel ? " panel" : " wide") +
                     (names ? " names" : ""));
        starmap::View view;
        view.CentreX = v.Cx;
        view.CentreZ = v.Cz;
        view.DX = view.DZ = v.D;
        view.WithPanel = withPanel;
        view.ShowNames = names;
        view.KindVisible[store::KindGS] = false;
        const int x0 = withPanel ? 240 : 310;
        platform::ClearViewport();
        starmap::DrawObjects(starmap::ListObjects(store::ListHead), view, x0, 240);
        const std::string walked = Picture(0, 0, 640, 480);
        platform::ClearViewport();
        starmap::DrawObjects(indexed, view, x0, 240);
        EXPECT_EQ(Picture(0, 0, 640, 480), walked);
      }
    }
  }
}

// Inside a batch, a symbol wholly on the screen is copied without a test per pixel, one cut
// off at an edge pixel by pixel, also while a recorder that keeps symbols whole learns of
// them. Either way the picture is the one the symbol routines draw, crowded symbols
// covering one another in list order.
TEST_F(DrawObjectsTest, StampsCopiedIntoABatchAreTheDrawnSymbols) {
  struct StrokeRecorder : platform::DrawingRecorder {
    explicit StrokeRecorder(bool strokes) : Strokes(strokes) {}
    void Clear() override {}
    void Line(int, int, int, int, uint8_t) override {}
    void Circle(int, int, int, uint8_t) override {}
    void Pixel(int, int, uint8_t) override {}
    void Text(int, int, std::string_view, int, uint8_t) override {}
    void Symbol(platform::SymbolKind, int, int, int, uint8_t) override { ++Symbols; }
    bool WantsStrokes() const override { return Strokes; }
    bool Strokes;
    int Symbols = 0;
  };
  ClearList();
  std::mt19937 random(9);
  for (int i = 0; i < 4000; ++i) {
    // Crowded around the origin and spread to the screen's edges and beyond.
    const int32_t spread = i % 2 ? 300 : 2400;
    std::uniform_int_distribution<int32_t> at(-spread, spread);
    store::SpaceObject* p =
        Append(static_cast<store::ObjectKind>(i % store::KindCount), at(random), 0, at(random));
    p->PlanetsOrStars = static_cast<int16_t>(i % 6);
  }
  for (bool withPanel : {false, true}) {
    SCOPED_TRACE(withPanel ? "panel" : "wide");
    {
      platform::ClearViewport();
      platform::PixelBatch batch;
      starmap::DrawObjects(store::ListHead, withPanel ? 240 : 310, 240, 0, 0, 1500, 1500,
                           withPanel);
    }
    const std::string copied = Picture(0, 0, 640, 480);
    StrokeRecorder whole(false);
    {
      const platform::RecordedDrawing recording(whole);
      platform::ClearViewport();
      platform::PixelBatch batch;
      starmap::DrawObjects(store::ListHead, withPanel ? 240 : 310, 240, 0, 0, 1500, 1500,
                           withPanel);
    }
    EXPECT_EQ(copied, Picture(0, 0, 640, 480));
    StrokeRecorder recorder(true);
    {
      const platform::RecordedDrawing recording(recorder);
      Draw(0, 0, 1500, withPanel);
    }
    EXPECT_EQ(copied, Picture(0, 0, 640, 480));
    EXPECT_EQ(whole.Symbols, recorder.Symbols);
    EXPECT_GT(whole.Symbols, 1000);
    EXPECT_GT(LitPixels(), 10000);
  }
}

// A crowded map is drawn by several threads, each putting down the symbols of its band of
// rows. The picture and the colour left selected must be the ones one thread draws: for
// bands of uneven heights, symbols cut at band edges and at the screen's edges, hidden
// kinds, and with names (which one thread draws).
TEST_F(DrawObjectsTest, ThreadsDrawWhatOneThreadDraws) {
  ClearList();
  std::mt19937 random(5);
  store::SpaceObject* p = store::ListHead;
  for (int i = 0; i < 40000; ++i) {
    // Crowded in the middle and spread past the screen's edges in every mode.
    const int32_t spread = i % 3 ? 700 : 2600;
    std::uniform_int_distribution<int32_t> at(-spread, spread);
    store::NewObject(p);  // after the last, which is then the new one
    p->Kind = static_cast<store::ObjectKind>(random() % store::KindCount);
    p->X = at(random);
    p->Z = at(random);
    p->PlanetsOrStars = static_cast<int16_t>(random() % 6);
    // Names of every character, so that the glyphs reaching furthest down are among them.
    if (p->Kind == store::KindPS)
      p->Name = {static_cast<char>(32 + i % 224), static_cast<char>(32 + i * 7 % 224), 'g'};
  }
  const struct {
    int32_t Cx, Cz, D;
    bool WithPanel, Names, StarsOnly;
  } views[] = {{0, 0, 1500, true, false, false},      {0, 0, 1500, false, false, false},
               {350, -420, 700, false, false, false}, {0, 0, 9000, false, false, false},
               {-900, 600, 1200, true, false, true},  {0, 0, 1500, false, true, false}};
  auto draw = [](const starmap::MapObjects& objects, const starmap::View& view) {
    platform::ClearViewport();
    platform::SetColor(3);
    {
      platform::PixelBatch batch;
      starmap::DrawObjects(objects, view, view.WithPanel ? 240 : 310, 240);
    }
    return std::make_pair(Picture(0, 0, 640, 480), platform::GetColor());
  };
  const starmap::MapObjects alone = starmap::IndexObjects(store::ListHead, {1, 1});
  std::vector<std::pair<unsigned, starmap::MapObjects>> shared;
  for (unsigned threads : {2u, 3u, 7u, 8u}) {
    shared.emplace_back(threads, starmap::IndexObjects(store::ListHead, {threads, 1}));
    ASSERT_NE(shared.back().second.Parallel, nullptr);
  }
  for (const auto& v : views) {
    starmap::View view;
    view.CentreX = v.Cx;
    view.CentreZ = v.Cz;
    view.DX = view.DZ = v.D;
    view.WithPanel = v.WithPanel;
    view.ShowNames = v.Names;
    view.KindVisible[store::KindUM] = false;
    if (v.StarsOnly) view.KindVisible.fill(false), view.KindVisible[store::KindOP] = true;
    const auto [expected, expectedColor] = draw(alone, view);
    for (const auto& [threads, objects] : shared) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(v.Cx) + "/" +
                   std::to_string(v.Cz) + " d " + std::to_string(v.D) +
                   (v.WithPanel ? " panel" : " wide") + (v.Names ? " names" : ""));
      const auto [drawn, drawnColor] = draw(objects, view);
      const auto differs = std::mismatch(drawn.begin(), drawn.end(), expected.begin());
      EXPECT_TRUE(differs.first == drawn.end())
          << "first different pixel at row " << (differs.first - drawn.begin()) / 641 << ", column "
          << (differs.first - drawn.begin()) % 641;
      EXPECT_EQ(drawnColor, expectedColor);
    }
  }
  EXPECT_GT(LitPixels(), 20000);
}

TEST_F(DrawObjectsTest, PanelModeDrawsOnlyStrictlyInsideTheWindow) {
  store::KindVisible[store::KindMH] = false;  // the list head
  const struct {
    int32_t X, Z;
    bool Drawn;
    int Sx, Sy;
  } cases[] = {
      {1499, 0, true, 240 + 219, 240},   {1500, 0, false, 0, 0},
      {-1499, 0, true, 240 - 219, 240},  {-1500, 0, false, 0, 0},
      {0, 1499, true, 240, 240 - 219},   {0, -1500, false, 0, 0},
      {750, -750, true, 240 + 110, 240 + 110}, {7, 0, true, 241, 240},  // 7/1500*220 = 1.03
  };
  for (const auto& c : cases) {
    ClearList();
    Append(store::KindUS, c.X, 123, c.Z);
    Draw(0, 0, 1500, true);
    if (c.Drawn) {
      EXPECT_EQ(platform::PixelAt(c.Sx, c.Sy), 14) << c.X << "/" << c.Z;
      EXPECT_EQ(LitPixels(), 9) << c.X << "/" << c.Z;
    } else {
      EXPECT_EQ(LitPixels(), 0) << c.X << "/" << c.Z;
    }
  }
}

TEST_F(DrawObjectsTest, WideModeDrawsBeyondTheFrameButNothingOffTheScreen) {
  store::KindVisible[store::KindMH] = false;
  Append(store::KindUS, 3000, 0, 0);       // 440 px right of 310: beyond the frame, on screen
  Append(store::KindUS, -3000, 0, 0);      // off the left edge: nothing
  Append(store::KindUS, 1000000000, 0, 0);  // far away
  Append(store::KindUS, 2147483647, 0, -2147483647);  // projects beyond 32 bits at 100
  Draw(0, 0, 1500, false);
  EXPECT_EQ(platform::PixelAt(310 + 440, 240), 0);  // off the screen itself
  EXPECT_EQ(LitPixels(), 0);

  ClearList();
  Append(store::KindUS, 2000, 0, 0);  // sx = 310 + 293 = 603, right of nothing in panel mode
  Draw(0, 0, 1500, false);
  EXPECT_EQ(platform::PixelAt(603, 240), 14);
  Draw(0, 0, 1500, true);
  EXPECT_EQ(LitPixels(), 0);

  // A symbol whose centre lies just off the screen still shows its visible part.
  ClearList();
  Append(store::KindUS, -2114, 0, 0);  // sx = 310 + trunc(-310.05) = 0
  Draw(0, 0, 1500, false);
  EXPECT_EQ(platform::PixelAt(0, 240), 14);
  Draw(0, 0, 100, false);
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(DrawObjectsTest, HiddenKindsAndLaterObjectsOnTop) {
  Append(store::KindGS, 0, 0, 0);  // covers the head's inner diamond partly
  Draw(0, 0, 1500, true);
  EXPECT_EQ(platform::PixelAt(240, 245), 12);  // the head's outer diamond
  EXPECT_EQ(platform::PixelAt(242, 243), 10);  // the gas cloud drawn over it
  store::KindVisible[store::KindGS] = false;
  Draw(0, 0, 1500, true);
  EXPECT_EQ(platform::PixelAt(242, 243), 12);
  store::KindVisible[store::KindMH] = false;
  Draw(0, 0, 1500, true);
  EXPECT_EQ(LitPixels(), 0);
  // A stored kind outside 0..8 is visible yet has no symbol.
  ClearList();
  Append(42, 0, 0, 0);
  Draw(0, 0, 1500, true);
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(DrawObjectsTest, PlanetSystemsUseTheLowBitsAndLabelsReachInFromOffScreen) {
  store::KindVisible[store::KindMH] = false;
  store::ShowNames = true;
  store::SpaceObject* ps = Append(store::KindPS, 0, 0, 0);
  ps->PlanetsOrStars = 268;  // 12 in its low 8 bits
  ps->Moons = 300;           // 44
  ps->Name = "Purgatory";
  Draw(0, 0, 1500, true);
  const std::string drawn = Picture(200, 220, 80, 40);
  platform::ClearViewport();
  starmap::DrawPlanetSystem(240, 240, "Purgatory", 12, 44);
  EXPECT_EQ(Picture(200, 220, 80, 40), drawn);

  // The centre lies off the left edge, the long name reaches onto the screen.
  ps->Name = std::string(30, 'W');  // 240 pixels wide
  ps->X = -186;                      // sx = 310 + trunc(-409.2) = -99
  Draw(0, 0, 100, false);
  EXPECT_GT(LitPixels(), 0);
  EXPECT_EQ(Picture(0, 0, 640, 480).find('F') / 641, size_t{240 + 6 + 2});  // the name's top
}

}  // namespace
