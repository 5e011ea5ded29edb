// Opening and saving the catalogue for the commands.
#include "cli/catalogue.h"

#include <iostream>

#include "console/toolkit.h"
#include "platform/dos.h"
#include "store/data_file.h"
#include "store/object_list.h"

namespace cli {

void OpenCatalogue(const CommandLine& line, bool forSaving, bool quiet) {
  (void)line;
  (void)forSaving;
  store::CreateListHead();
  const std::string name = platform::FindOwnFile(store::DataFileName);
  if (!console::FileExists(name)) {
    if (!quiet)
      std::cerr << "sternkat: Hinweis: " << name << " nicht gefunden, der Katalog ist leer.\n";
    return;
  }
  store::LoadDataFile(store::ListHead);
}

void SaveCatalogue() { store::SaveDataFile(store::ListHead); }

}  // namespace cli
