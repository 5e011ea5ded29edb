// Turn reports and exchange files as they arrive: read as a stream, in memory that does
// not grow with the file, each line turned into code page 437 from the encoding the file
// was saved in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace exchange {

// How a file's bytes are read. Detect decides at the first byte beyond ASCII, from a
// bounded look ahead (see GuessEncoding); until then every encoding reads the same.
enum class TextEncoding : uint8_t { Detect, Cp437, Utf8, Windows1252 };

// The encoding of a name as --kodierung takes it ("cp437", "utf8", "latin1"), or none.
std::optional<TextEncoding> EncodingNamed(std::string_view name);

// The encoding a sample that holds bytes beyond ASCII was saved in: UTF-8 when it is valid
// UTF-8 (a character cut off at the sample's end counts as valid); Windows-1252 when
// more of its bytes are German umlauts or ß in Windows-1252 (E4h F6h FCh C4h D6h DCh
// DFh) next to a letter than are umlauts or ß in code page 437 (84h 94h 81h 8Eh 99h 9Ah
// E1h) next to a letter; otherwise code page 437, so its files read byte for byte.
TextEncoding GuessEncoding(std::string_view sample);

// A report or exchange file being read.
struct ImportFile {
  platform::DosFile File;
  TextEncoding Encoding = TextEncoding::Detect;  // Detect until a line decides it
  // The line last read as it came, and turned into code page 437 where its encoding asks
  // for that; their memory is used again from line to line.
  std::string Raw;
  std::string Converted;
};

// Opens a report or exchange file (an empty name: standard input) in the encoding given,
// or the one its bytes show. A UTF-8 byte-order mark is dropped, and with Detect it
// decides. The import's listener, if any, hears the file's bytes as they are read.
void OpenImportFile(ImportFile& file, const std::string& fileName,
                    TextEncoding encoding = TextEncoding::Detect);
// The next line in code page 437: its first 255 characters, the rest skipped as it is
// read. At the end of the file gives "". The text stays valid until the next line is read
// from the file.
std::string_view ReadImportLine(ImportFile& file);
// The beginning of the next line (at most 255 bytes), without taking it: enough to tell
// an exchange file from a report.
std::string_view PeekImportLine(ImportFile& file);

}  // namespace exchange
