// The exchange file (being written).
#include "exchange/exchange_file.h"

namespace exchange {

void ExportObjects() {}
void ImportExchangeFile() {}

}  // namespace exchange
