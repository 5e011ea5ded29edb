// --export: the catalogue as the exchange file E writes, as CSV (RFC 4180) or as JSON,
// to a file or to standard output.
#include <cstdio>
#include <optional>
#include <string>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/object_fields.h"
#include "cli/output.h"
#include "exchange/exchange_file.h"
#include "store/object_list.h"

namespace cli {

namespace {

std::string Number(const std::optional<int>& value) {
  return value ? std::to_string(*value) : std::string();
}

// A CSV field: quoted when it holds a comma, a quote or a line end, quotes doubled.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvText(const std::optional<Point>& reference) {
  std::string text = "nr,kind,x,y,z,planets,moons,stars,name";
  text += reference ? ",distance\r\n" : "\r\n";
  for (const store::SpaceObject* p = store::ListHead; p; p = p->Next) {
    const ObjectFields f = FieldsOf(*p);
    text += std::to_string(f.Number) + "," + f.Kind + "," + std::to_string(f.X) + "," +
            std::to_string(f.Y) + "," + std::to_string(f.Z) + "," + Number(f.Planets) + "," +
            Number(f.Moons) + "," + Number(f.Stars) + "," + CsvField(f.Name.value_or(""));
    if (reference) text += "," + DistanceText(*p, *reference);
    text += "\r\n";
  }
  return text;
}

// A JSON string; control characters as \u escapes. The text is UTF-8 already.
std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string JsonNumber(const std::optional<int>& value) {
  return value ? std::to_string(*value) : std::string("null");
}

std::string JsonText(const std::optional<Point>& reference) {
  std::string text = "[";
  const char* separator = "\n";
  for (const store::SpaceObject* p = store::ListHead; p; p = p->Next) {
    const ObjectFields f = FieldsOf(*p);
    text += separator;
    separator = ",\n";
    text += "  {\"nr\": " + std::to_string(f.Number) + ", \"kind\": " + JsonString(f.Kind) +
            ", \"x\": " + std::to_string(f.X) + ", \"y\": " + std::to_string(f.Y) +
            ", \"z\": " + std::to_string(f.Z) + ", \"planets\": " + JsonNumber(f.Planets) +
            ", \"moons\": " + JsonNumber(f.Moons) + ", \"stars\": " + JsonNumber(f.Stars) +
            ", \"name\": " + (f.Name ? JsonString(*f.Name) : std::string("null"));
    if (reference) text += ", \"distance\": " + DistanceText(*p, *reference);
    text += "}";
  }
  return text + "\n]\n";
}

}  // namespace

int RunExport(const CommandLine& line) {
  if (line.Operands.empty() || line.Operands.size() > 2)
    throw UsageError("--export braucht ein Format (exp, csv oder json) und höchstens eine Datei.");
  const std::string& format = line.Operands[0];
  if (format != "exp" && format != "csv" && format != "json")
    throw UsageError("Unbekanntes Format »" + format + "« für --export: exp, csv oder json.");
  const std::optional<Point> reference = ReferencePointOf(line);
  if (reference && format == "exp") throw UsageError("--bezug gilt nur für csv und json.");
  const std::string fileName = line.Operands.size() == 2 ? line.Operands[1] : "";
  OpenCatalogue(line, false, false);

  if (format == "exp") {
    if (!fileName.empty()) {
      exchange::WriteExchangeFile(fileName);
      return 0;
    }
    std::string text;
    exchange::WriteExchangeLines([&text](std::string_view exchangeLine) {
      text += exchangeLine;
      text += "\r\n";
    });
    WriteOutput("", text);
  } else {
    WriteOutput(fileName, format == "csv" ? CsvText(reference) : JsonText(reference));
  }
  return 0;
}

}  // namespace cli
