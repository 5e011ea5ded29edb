// The browser's table as plain text: one object a line in aligned columns (number, kind,
// X, Y, Z, planets, moons, stars, name, distance), "--" where the kind has no such field.
#pragma once

#include <functional>
#include <vector>

#include "cli/command_line.h"
#include "cli/history_fields.h"
#include "cli/output.h"
#include "store/object_list.h"

namespace cli {

// Every object from Head on whose kind Shown names (a kind outside 0..8 always shows), its
// distance measured from Reference, numbers right-aligned, the name left-aligned, two blanks
// between the columns. The columns are as wide as their widest value, so the list is read twice:
// once for the widths, once to write it.
// Only, when given, lets through just the objects it says yes to; Summaries, when given,
// add the history's columns: first seen, last seen and the source of the last sighting.
void WriteListTable(const store::SpaceObject* head, const std::vector<bool>& shown,
                    const Point& reference, OutputStream& out,
                    const std::function<bool(const store::SpaceObject&)>& only = {},
                    const SummaryMap* summaries = nullptr);

}  // namespace cli
