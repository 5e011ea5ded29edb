// The listener of the imports.
#include "exchange/import_observer.h"

namespace exchange {

namespace {
ImportObserver* current = nullptr;
}  // namespace

ObservedImport::ObservedImport(ImportObserver& observer) : previous_(current) {
  current = &observer;
}

ObservedImport::~ObservedImport() { current = previous_; }

ImportObserver* CurrentImportObserver() { return current; }

}  // namespace exchange
