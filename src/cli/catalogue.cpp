// Opening and saving the catalogue for the commands.
#include "cli/catalogue.h"

#include <iostream>

#include "console/startup.h"
#include "history/history.h"
#include "platform/dos.h"
#include "store/data_file.h"
#include "store/object_list.h"

namespace cli {

void OpenCatalogue(const CommandLine& line, bool forSaving, bool quiet) {
  if (line.Has("--katalog")) {
    if (line.Value("--katalog").empty()) throw UsageError("--katalog braucht einen Dateinamen.");
    store::SetDataFilePath(line.Value("--katalog"));
  }
  // A command that saves holds the catalogue as the program does; one that only reads needs
  // no lock, since a save replaces the whole file at once.
  if (forSaving) console::LockCatalogue();
  store::CreateListHead();
  if (!store::LoadDataFile(store::ListHead) && !quiet)
    std::cerr << "sternkat: Hinweis: " << platform::EscapedForTerminal(store::DataFilePath())
              << " nicht gefunden, der Katalog ist leer.\n";
  // A command edits nothing by hand; a catalogue changed elsewhere is recorded now.
  history::CatalogueLoaded(history::Start::Loaded, false, forSaving);
}

void SaveCatalogue() {
  store::SaveDataFile(store::ListHead);
  history::CatalogueSaved();
}

}  // namespace cli
