// The import of turn reports: key lines are recognised, each section becomes an object
// that is echoed on the console and merged into the list with AddObject.
#include "exchange/scan_report.h"

#include <algorithm>

#include "exchange/import_observer.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/wrapping.h"
#include "toolkit/toolkit.h"

namespace exchange {

// Every key but 0, 10 and 11 starts with six blanks, which belong to it.
const char* const ReportKeys[ReportKeyCount] = {
    "XXX.nothing found.XXX",
    "      Position : ",
    "      Das Schiff befindet sich im interstellaren Raum.",
    "      Das Schiff befindet sich im interplanetaren Raum.",
    "      Planetensystemabtastung:",
    "      Name des Zentralgestirnes : ",
    "      Das Zentralgestirn tr\x84gt noch keinen Namen",
    "      Planetensystem benennen:",
    "      Name: ",
    "      Das System besitzt ",
    "#Planeten und ",
    "#Monde.",
    "      Ergebnisse der Raumabtastung relativ zur Schiffsposition:",
    "      Sternortung ",
    "      Massenortung ",
    "      Das Schiff befindet sich in einer interstellaren Gas- und Staubwolke.",
    "      Das Schiff befindet sich in der N\x84he eines Black Holes.",
    "      Das Schiff befindet sich in der N\x84he einer Supernova.",
    "      Das Schiff befindet sich in der N\x84he eines gewaltigen Black Holes.",
    "      Das Schiff befindet sich in der N\x84he eines Neutronensternes.",
    "      Das Schiff befindet sich in der N\x84he eines Sternensystemes.",
    "      4 Sterne umkreisen einander.",
    "      3 Sterne umkreisen einander.",
    "      2 Sterne umkreisen einander.",
    "      Das Schiff befindet sich in der N\x84he eines einzelnen Sternes.",
};

namespace {

enum KeyCode : uint8_t {
  KeyPosition = 1,
  KeyPlanetaryScan = 4,
  KeyStarName = 5,
  KeyNaming = 7,
  KeyGivenName = 8,
  KeyCounts = 9,
  KeyScanResults = 12,
  KeyStarSighting = 13,
  KeyMassSighting = 14,
  KeyGasCloud = 15,
  KeyBlackHole = 16,
  KeySupernova = 17,
  KeyMegaBlackHole = 18,
  KeyNeutronStar = 19,
  KeyStarSystem = 20,
  KeyFourStars = 21,
  KeyThreeStars = 22,
  KeyTwoStars = 23,
  KeySingleStar = 24,
};

// The name a planetary scan gives a central star that has none yet.
constexpr std::string_view NoNameYet = "noch kein Name";

// The report being read; set only while ImportScanReport runs.
platform::DosFile* ReportFile = nullptr;
// The imports' look-up of stored objects, built once per report.
CoordinateIndex* ReportIndex = nullptr;

size_t KeyLength(uint8_t code) { return std::string_view(ReportKeys[code]).size(); }

// The text behind the first Count characters (empty when the text is shorter).
std::string After(std::string_view text, size_t count) {
  return std::string(text.substr(std::min(count, text.size())));
}

// The text up to and including the first character of the first Pattern; empty when the
// pattern does not occur.
std::string_view UpToFirst(std::string_view text, std::string_view pattern) {
  size_t at = text.find(pattern);
  return at == std::string_view::npos ? std::string_view() : text.substr(0, at + 1);
}

// Takes one number from the front of Rest: the text up to and including the next "/".
// Without a "/" the part is empty (value 0) and Rest stays as it is.
int32_t TakeCoordinate(std::string& rest) {
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return 0;
  int32_t value = console::DigitsToLong(std::string_view(rest).substr(0, slash + 1));
  rest.erase(0, slash + 1);
  return value;
}

// Splits the text into three coordinates; a value without "/" ends up in the third.
void SplitCoordinates(std::string rest, int32_t& first, int32_t& second, int32_t& third) {
  first = TakeCoordinate(rest);
  second = TakeCoordinate(rest);
  third = console::DigitsToLong(rest);
}

// Counts in a report keep their lowest 8 bits.
uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu); }

// The console line that shows one object taken from the report.
void Echo(int32_t x, int32_t y, int32_t z, std::string_view label) {
  platform::Write(console::IntToStr(x) + "/" + console::IntToStr(y) + "/" + console::IntToStr(z) +
                  "/");
  platform::WriteLn(label);
}

void ReportObject(store::ObjectKind kind, int32_t x, int32_t y, int32_t z, uint8_t planetsOrStars,
                  uint8_t moons, std::string_view name, std::string_view label) {
  Echo(x, y, z, label);
  AddObject(kind, x, y, z, planetsOrStars, moons, name, ReportIndex);
}

// Reads one line directly and finds its key.
void ReadLineAndKey() {
  ReportLine = platform::ReadLn(*ReportFile);
  ReportKeyCode = FindReportKey(ReportLine);
}

// GS, BH, SN, MH, NE or a single star at the ship; the position line may follow.
void ReadObjectAtShip(store::ObjectKind kind, uint8_t stars, std::string_view label) {
  ReadKeyLine();
  if (ReportKeyCode == KeyPosition) ParsePosition();
  ReportObject(kind, ShipX, ShipY, ShipZ, stars, 0, {}, label);
}

// A system of several stars: the star count line, then the position line.
void ReadStarSystem() {
  ReadKeyLine();
  uint8_t stars = 0;
  if (ReportKeyCode == KeyFourStars) stars = 4;
  if (ReportKeyCode == KeyThreeStars) stars = 3;
  if (ReportKeyCode == KeyTwoStars) stars = 2;
  ReadKeyLine();
  if (ReportKeyCode == KeyPosition) ParsePosition();
  ReportObject(store::KindOP, ShipX, ShipY, ShipZ, stars, 0, {},
               console::IntToStr(stars) + " Sterne");
}

// The sightings relative to the ship, up to the first line without a key.
void ReadScanResults() {
  ReadKeyLine();  // the line under the heading carries no sighting
  do {
    ReadLineAndKey();
    if (ReportKeyCode == KeyStarSighting || ReportKeyCode == KeyMassSighting) {
      bool star = ReportKeyCode == KeyStarSighting;
      int32_t dx = 0, dy = 0, dz = 0;
      SplitCoordinates(After(ReportLine, KeyLength(ReportKeyCode)), dx, dy, dz);
      ReportObject(star ? store::KindUS : store::KindUM, platform::WrappingAdd(ShipX, dx),
                   platform::WrappingAdd(ShipY, dy), platform::WrappingAdd(ShipZ, dz), 0, 0, {},
                   star ? "unbekannter Stern" : "unbekannte Masse");
    }
  } while (ReportKeyCode != 0);
}

// A planetary system at the ship: the central star's name, then planets and moons.
void ReadPlanetaryScan() {
  ReadKeyLine();
  std::string name = ReportKeyCode == KeyStarName ? After(ReportLine, KeyLength(KeyStarName))
                                                  : std::string(NoNameYet);
  ReadKeyLine();
  if (ReportKeyCode != KeyCounts) return;
  std::string rest = After(ReportLine, KeyLength(KeyCounts));
  uint8_t planets = LowByte(console::DigitsToLong(UpToFirst(rest, "Planeten")));
  // Removes everything up to and including the first "und " (three characters when the
  // line has none).
  size_t und = rest.find("und ");
  rest.erase(0, std::min(rest.size(), (und == std::string::npos ? 0 : und + 1) + 3));
  uint8_t moons = LowByte(console::DigitsToLong(UpToFirst(rest, "Mond")));
  ReportObject(store::KindPS, ShipX, ShipY, ShipZ, planets, moons, name,
               "Planetensystem : " + name + "  PL : " + console::IntToStr(planets) +
                   "  MN : " + console::IntToStr(moons));
}

// The name the player gave a planetary system at the ship.
void ReadNaming() {
  ReadKeyLine();
  if (ReportKeyCode != KeyGivenName) return;
  std::string name = After(ReportLine, KeyLength(KeyGivenName));
  ReportObject(store::KindPS, ShipX, ShipY, ShipZ, 0, 0, name,
               "Planetensystem : " + name + "  PL : ??  MN : ??");
}

}  // namespace

std::string ReportLine;
uint8_t ReportKeyCode = 0;
MergeTally MergeCounts;
int32_t ShipX = 0, ShipY = 0, ShipZ = 0;

uint8_t FindReportKey(std::string_view line) {
  for (uint8_t code = ReportKeyCount - 1; code >= 1; --code)
    if (line.find(ReportKeys[code]) != std::string_view::npos) return code;
  return 0;
}

void ReadKeyLine() {
  do {
    ReadLineAndKey();
  } while (ReportKeyCode == 0 && !platform::Eof(*ReportFile));
  // A key on the last line is given up for the end mark.
  if (platform::Eof(*ReportFile)) ReportKeyCode = ReportEnd;
}

void ParsePosition() {
  SplitCoordinates(After(ReportLine, KeyLength(KeyPosition)), ShipX, ShipY, ShipZ);
  if (ImportObserver* observer = CurrentImportObserver())
    observer->ShipPosition(ShipX, ShipY, ShipZ);
}

void ConvertUtf8Text(platform::DosFile& file) {
  if (!platform::LooksLikeUtf8(file.Text)) return;
  std::string converted;
  std::string_view text = file.Text;
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  if (platform::Utf8ToCp437(text, converted)) file.Text = std::move(converted);
}

void OpenImportFile(platform::DosFile& file, const std::string& fileName) {
  platform::ResetText(file, fileName);
  if (ImportObserver* observer = CurrentImportObserver()) observer->FileBytes(file.Text);
  ConvertUtf8Text(file);
}

void ImportScanReport(const std::string& fileName, CoordinateIndex* index) {
  platform::ClrScr();
  platform::DosFile file;
  OpenImportFile(file, fileName);
  ImportScanReport(file, index);
}

void ImportScanReport(platform::DosFile& file, CoordinateIndex* index) {
  CoordinateIndex ownIndex;
  index = &IndexToUse(index, ownIndex);
  // The sections reach the report and the index through ReportFile and ReportIndex; both
  // are cleared on every way out, the program's end on an error included.
  struct ReportInUse {
    ReportInUse(platform::DosFile& report, CoordinateIndex& in) {
      ReportFile = &report;
      ReportIndex = &in;
    }
    ~ReportInUse() {
      ReportFile = nullptr;
      ReportIndex = nullptr;
    }
  } inUse(file, *index);
  store::InsertBatch batch;
  do {
    ReadKeyLine();
    switch (ReportKeyCode) {
      case KeyPosition: ParsePosition(); break;
      case KeyPlanetaryScan: ReadPlanetaryScan(); break;
      case KeyNaming: ReadNaming(); break;
      case KeyScanResults: ReadScanResults(); break;
      case KeyGasCloud: ReadObjectAtShip(store::KindGS, 0, "Gas und Staubwolke"); break;
      case KeyBlackHole: ReadObjectAtShip(store::KindBH, 0, "Black Hole"); break;
      case KeySupernova: ReadObjectAtShip(store::KindSN, 0, "Supernova"); break;
      case KeyMegaBlackHole: ReadObjectAtShip(store::KindMH, 0, "Mega Black Hole"); break;
      case KeyNeutronStar: ReadObjectAtShip(store::KindNE, 0, "Neutronenstern"); break;
      case KeyStarSystem: ReadStarSystem(); break;
      case KeySingleStar: ReadObjectAtShip(store::KindOP, 1, "1 Stern"); break;
      default: break;
    }
  } while (ReportKeyCode != ReportEnd);
  platform::Close(file);
}

void AddObject(store::ObjectKind kind, int32_t x, int32_t y, int32_t z, uint8_t planetsOrStars,
               uint8_t moons, std::string_view name, CoordinateIndex* index) {
  std::string_view storedName = name.substr(0, std::min(name.size(), store::MaxNameLength));
  store::SpaceObject* stored = index ? FindIndexedObject(*index, x, y, z) : store::FindObjectAt(x, y, z);
  if (!stored) {
    store::SpaceObject* p = store::ListHead;
    store::NewObject(p);
    p->Kind = kind;
    p->X = x;
    p->Y = y;
    p->Z = z;
    if (kind == store::KindPS) {
      p->PlanetsOrStars = planetsOrStars;
      p->Moons = moons;
      p->Name = storedName;
    } else if (kind == store::KindOP) {
      p->PlanetsOrStars = planetsOrStars;
    }
    // The only object at its position, so it is also the last one there in list order.
    if (index) IndexNewObject(*index, p);
    ++MergeCounts.New;
    if (ImportObserver* observer = CurrentImportObserver())
      observer->ObjectMerged(*p, MergeOutcome::New);
    return;
  }
  const store::SpaceObject before = *stored;
  bool refinesSighting = kind == store::KindBH || kind == store::KindSN || kind == store::KindNE ||
                         kind == store::KindGS || kind == store::KindMH;
  switch (stored->Kind) {
    case store::KindUS:
      if (kind == store::KindPS) {
        stored->Kind = kind;
        stored->PlanetsOrStars = planetsOrStars;
        stored->Moons = moons;
        stored->Name = storedName;
      } else if (kind == store::KindOP) {
        stored->Kind = kind;
        stored->PlanetsOrStars = planetsOrStars;
      } else if (refinesSighting) {
        stored->Kind = kind;
      }
      break;
    case store::KindUM:
      if (refinesSighting) stored->Kind = kind;
      break;
    case store::KindPS:
      if (stored->Name == NoNameYet) stored->Name = storedName;
      if (stored->PlanetsOrStars == 0) stored->PlanetsOrStars = planetsOrStars;
      if (stored->Moons == 0) stored->Moons = moons;
      break;
    default:
      break;
  }
  const bool changed = stored->Kind != before.Kind ||
                       stored->PlanetsOrStars != before.PlanetsOrStars ||
                       stored->Moons != before.Moons || stored->Name != before.Name;
  ++(changed ? MergeCounts.Refined : MergeCounts.Unchanged);
  if (ImportObserver* observer = CurrentImportObserver())
    observer->ObjectMerged(*stored, changed ? MergeOutcome::Refined : MergeOutcome::Unchanged);
}

}  // namespace exchange
