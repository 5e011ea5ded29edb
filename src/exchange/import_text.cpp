// Report and exchange files read as streams, each line turned into code page 437.
#include "exchange/import_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "exchange/import_observer.h"
#include "platform/cp437.h"

namespace exchange {

namespace {

// The characters of a line that count.
constexpr size_t LineLength = 255;
// The bytes of a line read before its encoding is known: 255 characters of UTF-8 take at
// most four bytes each.
constexpr size_t RawLineLength = 4 * LineLength;
// How far past the line that holds the first byte beyond ASCII the guess looks.
constexpr size_t LookAhead = 65536;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsAscii(std::string_view text) {
  // Eight bytes at a time: none of them has its top bit set.
  constexpr uint64_t TopBits = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & TopBits) return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Whether the text is valid UTF-8, a character cut off at its very end included.
bool ValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t c;
    const platform::Utf8Result result = platform::DecodeUtf8(text, pos, c);
    if (result == platform::Utf8Result::Incomplete) return true;
    if (result == platform::Utf8Result::Invalid) return false;
  }
  return true;
}

// How many of the bytes stand next to an ASCII letter, as the umlauts of a word do.
size_t UmlautsInWords(std::string_view text, std::string_view umlauts) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (umlauts.find(text[i]) == std::string_view::npos) continue;
    const bool letterBefore = i > 0 && IsAsciiLetter(static_cast<unsigned char>(text[i - 1]));
    const bool letterAfter =
        i + 1 < text.size() && IsAsciiLetter(static_cast<unsigned char>(text[i + 1]));
    if (letterBefore || letterAfter) ++count;
  }
  return count;
}

// A line of a UTF-8 file in code page 437. A line that is not UTF-8 after all keeps its
// bytes; a character cut off where a long line was cut is dropped.
std::string Utf8Line(std::string_view raw, bool cut) {
  std::string line;
  size_t pos = 0;
  while (pos < raw.size() && line.size() < LineLength) {
    char32_t c;
    const platform::Utf8Result result = platform::DecodeUtf8(raw, pos, c);
    if (result == platform::Utf8Result::Valid) {
      const int byte = platform::UnicodeToCp437(c);
      line += static_cast<char>(byte < 0 ? '?' : byte);
    } else if (result == platform::Utf8Result::Incomplete && cut) {
      break;
    } else {
      return std::string(raw.substr(0, LineLength));
    }
  }
  return line;
}

}  // namespace

std::optional<TextEncoding> EncodingNamed(std::string_view name) {
  if (name == "cp437") return TextEncoding::Cp437;
  if (name == "utf8") return TextEncoding::Utf8;
  if (name == "latin1") return TextEncoding::Windows1252;
  return std::nullopt;
}

TextEncoding GuessEncoding(std::string_view sample) {
  if (ValidUtf8(sample)) return TextEncoding::Utf8;
  const size_t windows = UmlautsInWords(sample, "\xE4\xF6\xFC\xC4\xD6\xDC\xDF");
  const size_t dos = UmlautsInWords(sample, "\x84\x94\x81\x8E\x99\x9A\xE1");
  return windows > dos ? TextEncoding::Windows1252 : TextEncoding::Cp437;
}

void OpenImportFile(ImportFile& file, const std::string& fileName, TextEncoding encoding) {
  std::function<void(std::string_view)> tap;
  if (ImportObserver* observer = CurrentImportObserver())
    tap = [observer](std::string_view bytes) { observer->FileBytes(bytes); };
  platform::ResetText(file.File, fileName, std::move(tap));
  file.Encoding = encoding;
  if ((encoding == TextEncoding::Detect || encoding == TextEncoding::Utf8) &&
      platform::PeekText(file.File, ByteOrderMark.size()) == ByteOrderMark) {
    platform::SkipText(file.File, ByteOrderMark.size());
    file.Encoding = TextEncoding::Utf8;
  }
}

std::string_view ReadImportLine(ImportFile& file) {
  const bool byteForByte =
      file.Encoding == TextEncoding::Cp437 || file.Encoding == TextEncoding::Windows1252;
  const size_t limit = byteForByte ? LineLength : RawLineLength;
  std::string& raw = file.Raw;
  platform::ReadLn(file.File, raw, limit);
  if (file.Encoding == TextEncoding::Detect) {
    // Lines of ASCII read the same in every encoding; the first other one decides, with
    // what follows it.
    if (IsAscii(raw)) return std::string_view(raw).substr(0, LineLength);
    const std::string_view ahead = platform::PeekText(file.File, LookAhead);
    const bool rawValid = ValidUtf8(raw) && ValidUtf8(ahead);
    std::string sample = raw;
    sample += ahead;
    file.Encoding = rawValid ? TextEncoding::Utf8 : GuessEncoding(sample);
  }
  switch (file.Encoding) {
    case TextEncoding::Utf8:
      file.Converted = Utf8Line(raw, raw.size() == limit);
      return file.Converted;
    case TextEncoding::Windows1252:
      file.Converted = platform::Windows1252ToCp437(std::string_view(raw).substr(0, LineLength));
      return file.Converted;
    default: return std::string_view(raw).substr(0, LineLength);
  }
}

std::string_view PeekImportLine(ImportFile& file) {
  const std::string_view ahead = platform::PeekText(file.File, LineLength);
  return ahead.substr(0, ahead.find_first_of("\r\n"));
}

}  // namespace exchange
