// Writing the catalogue as CSV and JSON.
#include "cli/export_formats.h"

#include <cstdio>
#include <optional>

#include "cli/object_fields.h"

namespace cli {

namespace {

// Writes the object list as CSV or JSON, one record per object, with distance and history fields
// added only on request. Both writers take their values from FieldsOf and escape text through
// their own format's helper. A count that does not apply is written as the text the format uses
// for nothing, an empty cell or null, while a count of zero is still written as a number.
void Count(OutputStream& out, const std::optional<int>& value, std::string_view none) {
  if (value)
    out.Number(*value);
  else
    out << none;
}

}  // namespace

// Quotes only where a comma, quote or line break demands it, and doubles inner quotes: a"b becomes
// "a""b".
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this cast.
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

void WriteCsv(const store::SpaceObject* head, const std::optional<Point>& reference,
              OutputStream& out, const SummaryMap* summaries) {
  // The optional columns must stand in the same order here as in the rows below.
  out << "nr,kind,x,y,z,planets,moons,stars,name" << (reference ? ",distance" : "")
      << (summaries ? ",first_seen,last_seen,source\r\n" : "\r\n");
  // Starts at the head itself, so the head gets a row too.
  for (const store::SpaceObject* p = head; p; p = p->Next) {
    const ObjectFields f = FieldsOf(*p);
    out.Number(f.Number) << ',' << f.Kind << ',';
    out.Number(f.X) << ',';
    out.Number(f.Y) << ',';
    out.Number(f.Z) << ',';
    Count(out, f.Planets, "");
    out << ',';
    Count(out, f.Moons, "");
    out << ',';
    Count(out, f.Stars, "");
    // A missing name and an empty one look the same here; the JSON keeps them apart as null and
    // "".
    out << ',' << (f.Name ? CsvField(*f.Name) : std::string());
    if (reference) out << ',' << ExactDistanceText(*p, *reference);
    if (summaries) {
      // An object without a summary still gets three empty cells, so that its row has as many
      // columns as the header.
      const history::ObjectSummary* seen = SummaryOf(*summaries, *p);
      if (seen)
        out << ',' << seen->FirstTime << ',' << seen->LastTime << ',' << CsvField(seen->LastSource);
      else
        out << ",,,";
    }
    out << "\r\n";
  }
}

void WriteJson(const store::SpaceObject* head, const std::optional<Point>& reference,
               OutputStream& out, const SummaryMap* summaries) {
  out << '[';
  // Goes before each object and turns into a comma after the first, so no comma trails the last
  // one. A null head gives just the two brackets on separate lines.
  std::string_view separator = "\n";
  for (const store::SpaceObject* p = head; p; p = p->Next) {
    const ObjectFields f = FieldsOf(*p);
    out << separator << "  {\"nr\": ";
    separator = ",\n";
    out.Number(f.Number) << ", \"kind\": " << JsonString(f.Kind) << ", \"x\": ";
    out.Number(f.X) << ", \"y\": ";
    out.Number(f.Y) << ", \"z\": ";
    out.Number(f.Z) << ", \"planets\": ";
    Count(out, f.Planets, "null");
    out << ", \"moons\": ";
    Count(out, f.Moons, "null");
    out << ", \"stars\": ";
    Count(out, f.Stars, "null");
    out << ", \"name\": " << (f.Name ? JsonString(*f.Name) : std::string("null"));
    if (reference) out << ", \"distance\": " << ExactDistanceText(*p, *reference);
    if (summaries) {
      const history::ObjectSummary* seen = SummaryOf(*summaries, *p);
      if (seen)
        out << ", \"first_seen\": " << JsonString(seen->FirstTime)
            << ", \"last_seen\": " << JsonString(seen->LastTime)
            << ", \"source\": " << JsonString(seen->LastSource);
      else
        out << ", \"first_seen\": null, \"last_seen\": null, \"source\": null";
    }
    out << '}';
  }
  out << "\n]\n";
}

}  // namespace cli
