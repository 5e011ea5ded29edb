// The catalogue a command works on: Sternkat.dat in the current folder (in any case), or
// the file --katalog names.
#pragma once

#include "cli/command_line.h"

namespace cli {

// Creates the list and loads the catalogue into it; a missing Sternkat.dat leaves the list
// empty (a note on standard error says so unless Quiet), a missing catalogue that
// --katalog names ends the call with error 2 unless --anlegen is given. ForSaving: the
// command will save.
void OpenCatalogue(const CommandLine& line, bool forSaving, bool quiet);
// A usage error when the file Output (the file an export or a picture goes to) is the
// catalogue, one of its backups, its lock or its history, by any name: writing it would
// replace the catalogue, its safety copies or its record. "" (standard output) is fine.
void RefuseCatalogueAsOutput(const std::string& output);
// For a question to the history that needs no list: the catalogue is loaded (and a change
// from elsewhere recorded) only when the data file is not the one the history last saw.
void CheckCatalogueForHistory(const CommandLine& line);
// Writes the list back to the catalogue, as quitting does.
void SaveCatalogue();

}  // namespace cli
