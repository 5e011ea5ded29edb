// What a recorder of the drawing learns of the map's symbols: each drawn object and each
// legend entry announced once with its kind, centre and colour, the strokes following only
// for a recorder that wants them, and the picture the same pixel for pixel either way.
#include <tuple>
#include <vector>

#include "starmap/map_fixture.h"
#include "starmap/map_view.h"
#include "starmap/object_symbols.h"

namespace {

using platform::SymbolKind;
using starmap_testing::MapTest;

struct Announced {
  SymbolKind Kind;
  int Stars, X, Y;
  uint8_t Color;
  bool operator==(const Announced&) const = default;
};

struct SymbolRecorder : platform::DrawingRecorder {
  explicit SymbolRecorder(bool strokes) : strokes_(strokes) {}
  void Clear() override { *this = SymbolRecorder(strokes_); }
  void Line(int, int, int, int, uint8_t) override { ++Strokes; }
  void Circle(int, int, int, uint8_t) override { ++Strokes; }
  void Pixel(int, int, uint8_t) override { ++Strokes; }
  void Text(int, int, std::string_view text, int, uint8_t) override { Texts.emplace_back(text); }
  void Symbol(SymbolKind kind, int stars, int x, int y, uint8_t color) override {
    Symbols.push_back({kind, stars, x, y, color});
  }
  bool WantsStrokes() const override { return strokes_; }

  std::vector<Announced> Symbols;
  std::vector<std::string> Texts;
  int Strokes = 0;

 private:
  bool strokes_;
};

class SymbolRecordingTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    OpenForDrawing();
    store::FreeObjects(store::ListHead);
    store::ListHead->Next = nullptr;
    store::ListHead->Kind = store::KindMH;  // the list head, at 0/0/0
    starmap::ResetMapView();                // centred on 0/0/0, 1500 units to either side
  }
  void TearDown() override {
    platform::SetDrawingRecorder(nullptr);
    MapTest::TearDown();
  }
  static void Append(store::ObjectKind kind, int32_t x, int32_t z, int16_t stars) {
    store::SpaceObject* last = store::ListHead;
    while (last->Next) last = last->Next;
    store::NewObject(last);
    last->Kind = kind;
    last->X = x;
    last->Z = z;
    last->PlanetsOrStars = stars;
  }
};

TEST_F(SymbolRecordingTest, EveryDrawnObjectIsAnnouncedOnceWithItsKindCentreAndColour) {
  using enum platform::Color;
  // Wide map: the origin is (310, 240) and 1500 units make 220 pixels.
  const std::tuple<store::ObjectKind, int32_t, int32_t, int16_t, Announced> objects[] = {
      {store::KindPS, 1500, 0, 3, {SymbolKind::PlanetSystem, 0, 530, 240, White}},
      {store::KindOP, -750, 750, 3, {SymbolKind::StarSystem, 3, 200, 130, LightBlue}},
      {store::KindOP, 0, 1500, 4, {SymbolKind::StarSystem, 4, 310, 20, LightBlue}},
      {store::KindBH, 150, -150, 0, {SymbolKind::BlackHole, 0, 332, 262, LightGreen}},
      {store::KindSN, 300, 0, 0, {SymbolKind::Supernova, 0, 354, 240, LightGreen}},
      {store::KindNE, 450, 0, 0, {SymbolKind::NeutronStar, 0, 376, 240, LightGreen}},
      {store::KindGS, 600, 0, 0, {SymbolKind::GasCloud, 0, 398, 240, LightGreen}},
      {store::KindUM, 750, 0, 0, {SymbolKind::UnknownMass, 0, 420, 240, Yellow}},
      {store::KindUS, 900, 0, 0, {SymbolKind::UnknownStar, 0, 442, 240, Yellow}},
  };
  for (const auto& [kind, x, z, stars, expected] : objects) Append(kind, x, z, stars);
  Append(store::KindOP, 30, 30, 7);    // no symbol for seven stars
  Append(store::KindBH, 90000, 0, 0);  // far off the screen
  starmap::MapWithPanel = false;
  for (bool names : {false, true}) {
    for (bool strokes : {false, true}) {
      SCOPED_TRACE(std::string(names ? "names, " : "") + (strokes ? "strokes" : "whole"));
      store::ShowNames = names;
      starmap::DrawMap(store::ListHead);
      const std::string plain = Picture(0, 0, 640, 480);
      SymbolRecorder recorder(strokes);
      platform::SetDrawingRecorder(&recorder);
      starmap::DrawMap(store::ListHead);
      platform::SetDrawingRecorder(nullptr);
      EXPECT_EQ(Picture(0, 0, 640, 480), plain);
      std::vector<Announced> expected = {{SymbolKind::MegaBlackHole, 0, 310, 240, LightRed}};
      for (const auto& object : objects) expected.push_back(std::get<4>(object));
      EXPECT_EQ(recorder.Symbols, expected);
      // Whole: the frame's four lines and the cross's two, no glyph or symbol strokes.
      if (strokes) {
        EXPECT_GT(recorder.Strokes, 6 + 20);
      } else {
        EXPECT_EQ(recorder.Strokes, 6);
      }
      const std::vector<std::string> texts =
          names ? std::vector<std::string>{"", "3,0"} : std::vector<std::string>{};
      EXPECT_EQ(recorder.Texts, texts);
    }
  }
}

TEST_F(SymbolRecordingTest, TheLegendAnnouncesTheSymbolOfEachKind) {
  SymbolRecorder recorder(false);
  platform::SetDrawingRecorder(&recorder);
  store::KindVisible[store::KindMH] = false;  // no object on the map, only the legend
  starmap::DrawMap(store::ListHead);
  std::vector<std::pair<SymbolKind, int>> kinds;
  for (const Announced& a : recorder.Symbols) kinds.emplace_back(a.Kind, a.Stars);
  const std::vector<std::pair<SymbolKind, int>> legend = {
      {SymbolKind::PlanetSystem, 0}, {SymbolKind::StarSystem, 1},  {SymbolKind::StarSystem, 2},
      {SymbolKind::StarSystem, 3},   {SymbolKind::StarSystem, 4},  {SymbolKind::NeutronStar, 0},
      {SymbolKind::Supernova, 0},    {SymbolKind::GasCloud, 0},    {SymbolKind::BlackHole, 0},
      {SymbolKind::UnknownStar, 0},  {SymbolKind::UnknownMass, 0}, {SymbolKind::MegaBlackHole, 0}};
  EXPECT_EQ(kinds, legend);
  ASSERT_FALSE(recorder.Symbols.empty());
  EXPECT_EQ(recorder.Symbols[0].X, 555);  // the legend's planetary system "Purgatory"
  EXPECT_EQ(recorder.Symbols[0].Y, 35);
}

}  // namespace
