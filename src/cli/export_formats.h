// The catalogue as CSV (RFC 4180) and as JSON, one object after another into an output,
// and the quoting each format needs for its texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/history_fields.h"
#include "cli/output.h"
#include "store/object_list.h"

namespace cli {

// A CSV field: quoted when it holds a comma, a quote or a line end, quotes doubled.
std::string CsvField(std::string_view text);
// A JSON string of a UTF-8 text: quotes and backslashes escaped, control characters as
// \u escapes.
std::string JsonString(std::string_view text);

// Every object from Head on, the head included, in list order; a Reference adds the
// distance from it, Summaries the history's first_seen, last_seen (UTC) and source.
void WriteCsv(const store::SpaceObject* head, const std::optional<Point>& reference,
              OutputStream& out, const SummaryMap* summaries = nullptr);
void WriteJson(const store::SpaceObject* head, const std::optional<Point>& reference,
               OutputStream& out, const SummaryMap* summaries = nullptr);

}  // namespace cli
