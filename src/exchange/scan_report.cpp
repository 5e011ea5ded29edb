// The import of turn reports: key lines are recognised, each section becomes an object
// that is echoed on the console and merged into the list with AddObject.
#include "exchange/scan_report.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "exchange/import_observer.h"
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

// One report being read: its file, the line last read with its key code (0 no key, 1..24
// the key found, ReportEnd at the end of the report), the ship's position from the last
// position line, and the merging.
struct ReportReading {
  ImportFile& File;
  MergeSession& Merge;
  bool Echo = true;
  std::string_view Line;  // valid until the next line is read
  uint8_t KeyCode = 0;
  Coordinates Ship;
};

// The keys as texts with their lengths.
const std::array<std::string_view, ReportKeyCount> KeyTexts = [] {
  std::array<std::string_view, ReportKeyCount> texts;
  for (size_t code = 0; code < ReportKeyCount; ++code) texts[code] = ReportKeys[code];
  return texts;
}();

size_t KeyLength(uint8_t code) { return KeyTexts[code].size(); }

// For each character, the codes of the keys that are six blanks and a word starting with
// it (every key but 0, 10 and 11), highest first.
struct KeysStartingWith {
  std::array<uint8_t, ReportKeyCount> Codes{};
  uint8_t Count = 0;
};
const std::array<KeysStartingWith, 256> KeysByFirstLetter = [] {
  std::array<KeysStartingWith, 256> table;
  for (uint8_t code = ReportKeyCount - 1; code >= 1; --code) {
    if (code == 10 || code == 11) continue;
    KeysStartingWith& keys = table[static_cast<unsigned char>(KeyTexts[code][6])];
    keys.Codes[keys.Count++] = code;
  }
  return table;
}();

// The text behind the first Count characters (empty when the text is shorter).
std::string_view After(std::string_view text, size_t count) {
  return text.substr(std::min(count, text.size()));
}

// The text up to and including the first character of the first Pattern; empty when the
// pattern does not occur.
std::string_view UpToFirst(std::string_view text, std::string_view pattern) {
  size_t at = text.find(pattern);
  return at == std::string_view::npos ? std::string_view() : text.substr(0, at + 1);
}

// Splits the text into three coordinates at its first two "/": the digits of a part make
// its number (modulo 2^32), a "-" anywhere in it makes it negative, anything else counts
// for nothing. The part behind the last of those "/" is Z, so with one "/" there is no Y,
// and without any the whole text is Z. One pass over the text.
Coordinates SplitCoordinates(std::string_view text) {
  uint32_t values[3] = {};
  bool negatives[3] = {};
  size_t part = 0;
  uint32_t value = 0;  // of the part being read, kept out of the arrays until its end
  bool negative = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10u + static_cast<uint32_t>(c - '0');
    } else if (c == '-') {
      negative = true;
    } else if (c == '/' && part < 2) {
      values[part] = value;
      negatives[part] = negative;
      ++part;
      value = 0;
      negative = false;
    }
  }
  values[part] = value;
  negatives[part] = negative;
  auto number = [&](size_t i) {
    return static_cast<int32_t>(negatives[i] ? 0u - values[i] : values[i]);
  };
  Coordinates c;
  c.Z = number(part);
  if (part >= 1) c.X = number(0);
  if (part == 2) c.Y = number(1);
  return c;
}

// The console line that shows one object taken from the report.
void Echo(int32_t x, int32_t y, int32_t z, std::string_view label) {
  platform::Write(console::IntToStr(x) + "/" + console::IntToStr(y) + "/" + console::IntToStr(z) +
                  "/");
  platform::WriteLn(label);
}

// Echoes and merges one object; the label is only made when it is shown.
template <typename MakeLabel>
void ReportObject(ReportReading& r, store::ObjectKind kind, Coordinates at, uint8_t planetsOrStars,
                  uint8_t moons, std::string_view name, MakeLabel makeLabel) {
  if (r.Echo) Echo(at.X, at.Y, at.Z, makeLabel());
  MergeObject(r.Merge, kind, at.X, at.Y, at.Z, planetsOrStars, moons, name);
}

// Reads one line directly and finds its key.
void ReadLineAndKey(ReportReading& r) {
  r.Line = ReadImportLine(r.File);
  r.KeyCode = FindReportKey(r.Line);
}

// Reads forward to the next key line of the report.
void ReadKeyLine(ReportReading& r) {
  do {
    ReadLineAndKey(r);
  } while (r.KeyCode == 0 && !platform::Eof(r.File.File));
  // A key on the last line is given up for the end mark.
  if (platform::Eof(r.File.File)) r.KeyCode = ReportEnd;
}

// Takes the ship's position from the position line just read.
void MoveShip(ReportReading& r) {
  r.Ship = ParsePosition(r.Line);
  if (ImportObserver* observer = CurrentImportObserver())
    observer->ShipPosition(r.Ship.X, r.Ship.Y, r.Ship.Z);
}

// GS, BH, SN, MH, NE or a single star at the ship; the position line may follow.
void ReadObjectAtShip(ReportReading& r, store::ObjectKind kind, uint8_t stars,
                      std::string_view label) {
  ReadKeyLine(r);
  if (r.KeyCode == KeyPosition) MoveShip(r);
  ReportObject(r, kind, r.Ship, stars, 0, {}, [label] { return label; });
}

// A system of several stars: the star count line, then the position line.
void ReadStarSystem(ReportReading& r) {
  ReadKeyLine(r);
  uint8_t stars = 0;
  if (r.KeyCode == KeyFourStars) stars = 4;
  if (r.KeyCode == KeyThreeStars) stars = 3;
  if (r.KeyCode == KeyTwoStars) stars = 2;
  ReadKeyLine(r);
  if (r.KeyCode == KeyPosition) MoveShip(r);
  ReportObject(r, store::KindOP, r.Ship, stars, 0, {},
               [stars] { return console::IntToStr(stars) + " Sterne"; });
}

// The sightings relative to the ship, up to the first line without a key. They are merged
// a few at a time, in the order read: the index is asked for each one's slot as its line
// is read, so that the look-ups do not wait for memory one after the other.
void ReadScanResults(ReportReading& r) {
  struct Sighting {
    Coordinates At;
    bool Star;
  };
  constexpr size_t Batch = 16;
  Sighting batch[Batch];
  size_t pending = 0;
  auto mergePending = [&r, &batch, &pending] {
    // The slots have arrived by now; the objects they name are asked for before the
    // first merge needs one.
    if (r.Merge.Index)
      for (size_t i = 0; i < pending; ++i) r.Merge.Index->PrefetchObject(batch[i].At);
    for (size_t i = 0; i < pending; ++i) {
      const bool star = batch[i].Star;
      ReportObject(r, star ? store::KindUS : store::KindUM, batch[i].At, 0, 0, {}, [star] {
        return std::string_view(star ? "unbekannter Stern" : "unbekannte Masse");
      });
    }
    pending = 0;
  };
  try {
    ReadKeyLine(r);  // the line under the heading carries no sighting
    do {
      ReadLineAndKey(r);
      if (r.KeyCode == KeyStarSighting || r.KeyCode == KeyMassSighting) {
        const Coordinates offset = SplitCoordinates(After(r.Line, KeyLength(r.KeyCode)));
        const Coordinates at{platform::WrappingAdd(r.Ship.X, offset.X),
                             platform::WrappingAdd(r.Ship.Y, offset.Y),
                             platform::WrappingAdd(r.Ship.Z, offset.Z)};
        if (r.Merge.Index) r.Merge.Index->Prefetch(at);
        batch[pending++] = {at, r.KeyCode == KeyStarSighting};
        if (pending == Batch) mergePending();
      }
    } while (r.KeyCode != 0);
  } catch (const platform::ProgramExit&) {
    // A file that fails to read keeps what was read of it before, as when each sighting
    // is merged at once.
    mergePending();
    throw;
  }
  mergePending();
}

// A planetary system at the ship: the central star's name, then planets and moons.
void ReadPlanetaryScan(ReportReading& r) {
  ReadKeyLine(r);
  const std::string name = r.KeyCode == KeyStarName
                               ? std::string(After(r.Line, KeyLength(KeyStarName)))
                               : std::string(NoNameYet);
  ReadKeyLine(r);
  if (r.KeyCode != KeyCounts) return;
  std::string_view rest = After(r.Line, KeyLength(KeyCounts));
  const uint8_t planets = store::LowByte(console::DigitsToLong(UpToFirst(rest, "Planeten")));
  // Removes everything up to and including the first "und " (three characters when the
  // line has none).
  const size_t und = rest.find("und ");
  rest.remove_prefix(std::min(rest.size(), (und == std::string_view::npos ? 0 : und + 1) + 3));
  const uint8_t moons = store::LowByte(console::DigitsToLong(UpToFirst(rest, "Mond")));
  ReportObject(r, store::KindPS, r.Ship, planets, moons, name, [&] {
    return "Planetensystem : " + name + "  PL : " + console::IntToStr(planets) +
           "  MN : " + console::IntToStr(moons);
  });
}

// The name the player gave a planetary system at the ship.
void ReadNaming(ReportReading& r) {
  ReadKeyLine(r);
  if (r.KeyCode != KeyGivenName) return;
  const std::string name(After(r.Line, KeyLength(KeyGivenName)));
  ReportObject(r, store::KindPS, r.Ship, 0, 0, name,
               [&] { return "Planetensystem : " + name + "  PL : ??  MN : ??"; });
}

}  // namespace

uint8_t FindReportKey(std::string_view line) {
  // Of all the keys that occur in the line, the one with the highest code wins, as when
  // they are tried from 24 down. Every key but 10 and 11 is six blanks and a word that
  // starts with no blank, so such a key can only begin six blanks before the end of a run
  // of at least six blanks; only there are those keys compared, and only those whose
  // word starts with the character there.
  uint8_t found = 0;
  // A run of six blanks holds one of every sixth position, so only those are looked at
  // until one is a blank; the run around it is then measured.
  const size_t length = line.size();
  size_t i = 5;
  while (i < length) {
    if (line[i] != ' ') {
      i += 6;
      continue;
    }
    size_t start = i;
    while (start > 0 && line[start - 1] == ' ') --start;
    size_t end = i + 1;
    while (end < length && line[end] == ' ') ++end;
    if (end - start >= 6 && end < length) {
      const std::string_view candidate = line.substr(end - 6);
      const KeysStartingWith& keys = KeysByFirstLetter[static_cast<unsigned char>(line[end])];
      for (uint8_t k = 0; k < keys.Count && keys.Codes[k] > found; ++k)
        if (candidate.starts_with(KeyTexts[keys.Codes[k]])) {
          found = keys.Codes[k];
          break;
        }
    }
    // The next run starts behind this one's end, which is no blank.
    i = end + 6;
  }
  // Keys 10 and 11 start with "#"; they matter only where no key above them was found.
  if (found < 11 && line.find('#') != std::string_view::npos) {
    if (line.find(KeyTexts[11]) != std::string_view::npos)
      found = 11;
    else if (found < 10 && line.find(KeyTexts[10]) != std::string_view::npos)
      found = 10;
  }
  return found;
}

Coordinates ParsePosition(std::string_view line) {
  return SplitCoordinates(After(line, KeyLength(KeyPosition)));
}

MergeTally ImportScanReport(const std::string& fileName, const ImportOptions& options) {
  platform::ClrScr();
  ImportFile file;
  OpenImportFile(file, fileName);
  return ImportScanReport(file, options);
}

MergeTally ImportScanReport(ImportFile& file, const ImportOptions& options) {
  CoordinateIndex ownIndex;
  MergeSession merge{&IndexToUse(options.Index, ownIndex), {}};
  ReportReading r{file, merge, options.Echo, {}, 0, {}};
  store::InsertBatch batch;
  do {
    ReadKeyLine(r);
    switch (r.KeyCode) {
      case KeyPosition: MoveShip(r); break;
      case KeyPlanetaryScan: ReadPlanetaryScan(r); break;
      case KeyNaming: ReadNaming(r); break;
      case KeyScanResults: ReadScanResults(r); break;
      case KeyGasCloud: ReadObjectAtShip(r, store::KindGS, 0, "Gas und Staubwolke"); break;
      case KeyBlackHole: ReadObjectAtShip(r, store::KindBH, 0, "Black Hole"); break;
      case KeySupernova: ReadObjectAtShip(r, store::KindSN, 0, "Supernova"); break;
      case KeyMegaBlackHole: ReadObjectAtShip(r, store::KindMH, 0, "Mega Black Hole"); break;
      case KeyNeutronStar: ReadObjectAtShip(r, store::KindNE, 0, "Neutronenstern"); break;
      case KeyStarSystem: ReadStarSystem(r); break;
      case KeySingleStar: ReadObjectAtShip(r, store::KindOP, 1, "1 Stern"); break;
      default: break;
    }
  } while (r.KeyCode != ReportEnd);
  platform::Close(file.File);
  return merge.Tally;
}

}  // namespace exchange
