// The history in the browser: V's window with the current object's history, and the
// exchange file's import (I, -l) recorded for it.
#pragma once

#include "store/object_list.h"

namespace console {

// A window over the list with the object's first and last sighting and its last five
// entries, each with its file; Esc returns.
void ShowObjectHistory(const store::SpaceObject& object);

// Merges the exchange file into the list as I does, for the history to record at the save.
void ImportExchangeFileRecorded();

}  // namespace console
