// What the recording and the questions share: the warnings, the names shown in them and
// the kind codes as the tables keep them.
#pragma once

#include <string>
#include <string_view>

#include "history/catalogue_state.h"
#include "history/database.h"
#include "store/object_list.h"

namespace history {

// Adds a line to the warnings (once).
void Warn(const std::string& line);
// The line for a failed SQLite call; NotDone says what could not be recorded or read.
std::string FailureLine(const DatabaseError& error, std::string_view notDone);
void WarnFailure(const DatabaseError& error, std::string_view notDone);
// The line for a broken file that went aside.
void WarnMovedAside(const std::string& aside);
// Moves the broken history aside after a failure showed it (the next write begins anew).
void MoveBrokenAside();
// The history's name for the warnings, its control bytes escaped.
std::string ShownDatabaseName();
// A kind from the tables' text: its code, or the number of a kind outside the nine.
store::ObjectKind KindFromText(const std::string& text);
// An outcome from the first version's text: its name (OutcomeName).
Outcome OutcomeFromText(const std::string& text);

}  // namespace history
