// The exchange file sternkat.exp: one semicolon-separated line per object.
#pragma once

namespace exchange {

inline constexpr const char* ExchangeFileName = "sternkat.exp";

void ExportObjects();
void ImportExchangeFile();

}  // namespace exchange
