// --export: the catalogue as the exchange file E writes, as CSV (RFC 4180) or as JSON,
// to a file or to standard output.
#include <cstdio>
#include <optional>
#include <string>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/history_fields.h"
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

std::string CsvText(bool withDistance, const SummaryMap* summaries) {
  std::string text = "nr,kind,x,y,z,planets,moons,stars,name";
  if (withDistance) text += ",distance";
  if (summaries) text += ",first_seen,last_seen,source";
  text += "\r\n";
  for (const store::SpaceObject* p = store::ListHead; p; p = p->Next) {
    const ObjectFields f = FieldsOf(*p);
    text += std::to_string(f.Number) + "," + f.Kind + "," + std::to_string(f.X) + "," +
            std::to_string(f.Y) + "," + std::to_string(f.Z) + "," + Number(f.Planets) + "," +
            Number(f.Moons) + "," + Number(f.Stars) + "," + CsvField(f.Name.value_or(""));
    if (withDistance) text += "," + DistanceText(*p);
    if (summaries) {
      const std::optional<history::ObjectSummary> seen = SummaryOf(*summaries, *p);
      if (seen)
        text += "," + seen->FirstTime + "," + seen->LastTime + "," + CsvField(seen->LastSource);
      else
        text += ",,,";
    }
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

std::string JsonText(bool withDistance, const SummaryMap* summaries) {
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
    if (withDistance) text += ", \"distance\": " + DistanceText(*p);
    if (summaries) {
      const std::optional<history::ObjectSummary> seen = SummaryOf(*summaries, *p);
      if (seen)
        text += ", \"first_seen\": " + JsonString(seen->FirstTime) +
                ", \"last_seen\": " + JsonString(seen->LastTime) +
                ", \"source\": " + JsonString(seen->LastSource);
      else
        text += ", \"first_seen\": null, \"last_seen\": null, \"source\": null";
    }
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
  const bool withDistance = TakeReferencePoint(line);
  if (withDistance && format == "exp") throw UsageError("--bezug gilt nur für csv und json.");
  const bool withHistory = line.Has("--verlauf");
  if (withHistory && format == "exp") throw UsageError("--verlauf gilt nur für csv und json.");
  if (withHistory) RequireHistory("--verlauf");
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
    SummaryMap summaries;
    if (withHistory) summaries = SummariesForList();
    const SummaryMap* history = withHistory ? &summaries : nullptr;
    WriteOutput(fileName, format == "csv" ? CsvText(withDistance, history)
                                          : JsonText(withDistance, history));
  }
  return 0;
}

}  // namespace cli
