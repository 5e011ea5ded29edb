// Opening and saving the catalogue for the commands.
#include "cli/catalogue.h"

#include <iostream>

#include "history/history.h"
#include "platform/dos.h"
#include "platform/program_dir.h"
#include "store/data_file.h"
#include "store/object_list.h"

namespace cli {

namespace {

// Takes the catalogue --katalog names; one that is not there ends the call with error 2.
void NameCatalogue(const CommandLine& line) {
  if (line.Has("--katalog")) {
    if (line.Value("--katalog").empty()) throw UsageError("--katalog braucht einen Dateinamen.");
    store::SetDataFilePath(line.Value("--katalog"));
    // A catalogue named by hand that is not there is a slip of the pen, not an empty
    // catalogue; only --anlegen makes a new one. Checked before the lock file is made.
    if (!platform::RegularFileExists(store::DataFilePath()) && !line.Has("--anlegen")) {
      platform::ProgramExit missing;
      missing.Code = platform::ioerror::FileNotFound;
      missing.Report = "sternkat: Den Katalog \"" +
                       platform::EscapedForTerminal(store::DataFilePath()) +
                       "\" gibt es nicht (Fehler 2: Datei nicht gefunden)." +
                       (line.Command == "--import" ? " --anlegen legt ihn neu an." : "");
      throw missing;
    }
  }
}

}  // namespace

void OpenCatalogue(const CommandLine& line, bool forSaving, bool quiet) {
  NameCatalogue(line);
  // A command that saves holds the catalogue as the program does; one that only reads needs
  // no lock, since a save replaces the whole file at once.
  if (forSaving) store::LockCatalogue();
  store::CreateListHead();
  // A command that will not save needs no copy of the file's records beside the list.
  if (!store::LoadDataFile(store::ListHead, forSaving) && !quiet)
    std::cerr << "sternkat: Hinweis: " << platform::EscapedForTerminal(store::DataFilePath())
              << " nicht gefunden, der Katalog ist leer.\n";
  // A command edits nothing by hand; a catalogue changed elsewhere is recorded now.
  history::CatalogueLoaded(history::Start::Loaded, false, forSaving);
}

void CheckCatalogueForHistory(const CommandLine& line) {
  NameCatalogue(line);
  if (!history::CatalogueSeenAsItIs()) OpenCatalogue(line, false, true);
}

void RefuseCatalogueAsOutput(const std::string& output) {
  if (output.empty()) return;
  const std::string shown = "\"" + output + "\"";
  switch (store::WhatIsToTheCatalogue(output)) {
    case store::CatalogueFile::None: return;
    case store::CatalogueFile::Catalogue:
      throw UsageError(shown +
                       " ist der Katalog selbst; er wird nicht überschrieben. Bitte "
                       "eine andere Ausgabedatei angeben.");
    case store::CatalogueFile::Backup:
      throw UsageError(shown +
                       " ist eine Sicherungskopie des Katalogs; sie wird nicht "
                       "überschrieben. Bitte eine andere Ausgabedatei angeben.");
    case store::CatalogueFile::Lock:
      throw UsageError(shown +
                       " ist die Sperrdatei des Katalogs; sie wird nicht "
                       "überschrieben. Bitte eine andere Ausgabedatei angeben.");
    case store::CatalogueFile::History:
      // The history beside the catalogue is its record of years; a picture over it loses that.
      throw UsageError(shown +
                       " ist der Verlauf des Katalogs; er wird nicht überschrieben. Bitte eine "
                       "andere Ausgabedatei angeben.");
  }
}

void SaveCatalogue() {
  store::SaveDataFile(store::ListHead);
  history::CatalogueSaved();
}

}  // namespace cli
