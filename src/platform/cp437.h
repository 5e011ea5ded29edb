// Code page 437 and Unicode: the glyphs a DOS screen shows for each byte, and the way back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The character a DOS screen shows for the byte (bytes 1-31 and 127 as their symbols).
char32_t Cp437ToUnicode(uint8_t byte);
// The byte that shows the character, or -1 when code page 437 has none. Plain ASCII maps
// to itself, control characters included; the glyphs of LF and CR (U+25D9, U+266A) have
// none, since as bytes 0Ah and 0Dh they would break a line.
int UnicodeToCp437(char32_t character);

std::string Cp437ToUtf8(std::string_view text);
// One byte's glyph as UTF-8.
std::string Cp437Glyph(uint8_t byte);
// Converts UTF-8 text to code page 437 when it is valid UTF-8; characters without a code
// page 437 form become "?". Returns false (and leaves Out alone) for invalid UTF-8.
bool Utf8ToCp437(std::string_view text, std::string& out);
// Converts Windows-1252 text (ISO 8859-1 with printable characters at 80h-9Fh) to code
// page 437; characters without a code page 437 form, and bytes that Windows-1252 leaves
// undefined, become "?".
std::string Windows1252ToCp437(std::string_view text);
// True when the text is valid UTF-8 and holds at least one character outside ASCII.
bool LooksLikeUtf8(std::string_view text);
// Decodes one UTF-8 character at Pos, advancing Pos past it when Valid. Overlong forms,
// surrogates and code points beyond U+10FFFF are Invalid; a correct start of a character
// that the text ends in the middle of is Incomplete.
enum class Utf8Result { Valid, Incomplete, Invalid };
Utf8Result DecodeUtf8(std::string_view text, size_t& pos, char32_t& out);
// Appends one character as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace platform
