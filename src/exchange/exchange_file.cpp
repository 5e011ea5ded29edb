// The exchange file sternkat.exp: the list written as one semicolon-separated line per
// object, and merged back with the rule of the turn-report import.
#include "exchange/exchange_file.h"

#include <optional>

#include "exchange/scan_report.h"
#include "platform/dos.h"
#include "store/data_file.h"
#include "toolkit/toolkit.h"

namespace exchange {

namespace {

// Takes one field from the front of Rest: the text before the next ";", which is removed
// together with it. A field with no ";" behind it is empty and removes nothing.
int32_t TakeField(std::string_view& rest) {
  size_t semicolon = rest.find(';');
  if (semicolon == std::string_view::npos) return 0;
  int32_t value = console::DigitsToLong(rest.substr(0, semicolon));
  rest.remove_prefix(semicolon + 1);
  return value;
}

// A name as it may stand in a line of the file: a CR or LF byte (possible only in a data
// file made elsewhere) would end the line there, and the rest would be read back as a
// bogus object, so each becomes "?", as characters without a code page 437 form do.
std::string NameForLine(std::string name) {
  for (char& c : name)
    if (c == '\r' || c == '\n') c = '?';
  return name;
}

}  // namespace

std::string ExchangeLine(const store::SpaceObject& object) {
  if (object.Kind >= store::KindCount) return {};
  using console::IntToStr;
  std::string line = std::string(store::KindCodes[object.Kind]) + ";" + IntToStr(object.X) + ";" +
                     IntToStr(object.Y) + ";" + IntToStr(object.Z);
  // The fields the kind carries follow in this order: count, moons, name.
  const store::KindFields carried = store::FieldsOfKind(object.Kind);
  if (carried.Count()) line += ";" + IntToStr(object.PlanetsOrStars);
  if (carried.Moons) line += ";" + IntToStr(object.Moons);
  if (carried.Name) line += ";" + NameForLine(object.Name);
  return line;
}

void WriteExchangeLines(const std::function<void(std::string_view)>& write) {
  for (store::SpaceObject* p = store::ListHead; p; p = p->Next) {
    std::string line = ExchangeLine(*p);
    if (!line.empty()) write(line);
  }
}

void WriteExchangeFile(const std::string& fileName) {
  store::RefuseToOverwriteCatalogue(fileName);
  platform::DosFile file;
  platform::RewriteText(file, fileName);
  WriteExchangeLines([&file](std::string_view line) { platform::WriteLnText(file, line); });
  platform::Close(file);
}

void ExportObjects() { WriteExchangeFile(platform::FindOwnFile(ExchangeFileName)); }

void MergeExchangeLine(std::string_view line, MergeSession& session) {
  size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) return;
  std::string_view code = line.substr(0, semicolon);
  std::string_view rest = line.substr(semicolon + 1);
  const std::optional<store::ObjectKind> kind = store::KindOfCode(code);
  if (!kind) return;

  // X, Y, Z and the fields the kind carries, in the order ExchangeLine writes them; the
  // last field runs to the end of the line (a name may hold ";").
  const store::KindFields carried = store::FieldsOfKind(*kind);
  auto number = [&rest](bool last) { return last ? console::DigitsToLong(rest) : TakeField(rest); };
  const int32_t x = TakeField(rest);
  const int32_t y = TakeField(rest);
  const int32_t z = number(!carried.Count());
  const int32_t planetsOrStars = carried.Count() ? number(!carried.Moons) : 0;
  const int32_t moons = carried.Moons ? number(!carried.Name) : 0;
  const std::string_view name = carried.Name ? rest : std::string_view();
  MergeObject(session, *kind, x, y, z, store::LowByte(planetsOrStars), store::LowByte(moons), name);
}

MergeTally ImportExchangeFile() {
  std::string fileName = platform::FindOwnFile(ExchangeFileName);
  if (!console::FileExists(fileName)) {
    console::ShowMessage("Kein 'Sternkat.Exp'-Exportdatei gefunden");
    return {};
  }
  return MergeExchangeFile(fileName);
}

MergeTally MergeExchangeFile(const std::string& fileName, const ImportOptions& options) {
  ImportFile file;
  OpenImportFile(file, fileName);
  return MergeExchangeFile(file, options);
}

MergeTally MergeExchangeFile(ImportFile& file, const ImportOptions& options) {
  CoordinateIndex ownIndex;
  MergeSession session{&IndexToUse(options.Index, ownIndex), {}};
  store::InsertBatch batch;
  do {
    MergeExchangeLine(ReadImportLine(file), session);
  } while (!platform::Eof(file.File));
  platform::Close(file.File);
  return session.Tally;
}

}  // namespace exchange
