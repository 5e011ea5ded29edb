// The exchange file sternkat.exp: one semicolon-separated line per object.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "exchange/coordinate_index.h"
#include "exchange/import_text.h"
#include "exchange/merge.h"
#include "platform/dos.h"
#include "store/object_list.h"

namespace exchange {

inline constexpr const char* ExchangeFileName = "sternkat.exp";

// Replaces the exchange file with the whole list, head included.
void ExportObjects();
// Merges the objects of the exchange file into the list; a missing file gives a message.
MergeTally ImportExchangeFile();

// Writes the whole list, head included, to the file of that name (created or replaced).
void WriteExchangeFile(const std::string& fileName);
// Hands every line of the exchange file, without its line end, to Write in list order.
void WriteExchangeLines(const std::function<void(std::string_view)>& write);
// Merges every line of the file of that name into the list; errors end the program.
MergeTally MergeExchangeFile(const std::string& fileName, const ImportOptions& options = {});
// The same for a file already opened with OpenImportFile; it is closed at its end.
MergeTally MergeExchangeFile(ImportFile& file, const ImportOptions& options = {});

// The exchange line of one object: "PS;X;Y;Z;planets;moons;name", "OP;X;Y;Z;stars" or
// "BH;X;Y;Z" and so on; empty for a kind outside the nine.
std::string ExchangeLine(const store::SpaceObject& object);
// Reads one exchange line and merges its object; lines without a valid kind code are
// passed over.
void MergeExchangeLine(std::string_view line, MergeSession& session);

}  // namespace exchange
