// Console primitives shared by every screen.
#include "toolkit/toolkit.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/program_dir.h"

namespace console {

using enum platform::Color;

uint8_t CurrentFg = 0;
uint8_t CurrentBg = 0;
uint8_t LastKey = 0;
bool LastKeyExtended = false;
bool KeepTypeAhead = false;

std::string SetColors(uint8_t fg, uint8_t bg) {
  // Bit 7 of the foreground selects the bright half of the backgrounds once blinking is off.
  platform::TextColor(bg <= 7 ? fg : static_cast<uint8_t>(fg + 128));
  platform::TextBackground(bg);
  CurrentFg = fg;
  CurrentBg = bg;
  return "";
}

void DisableBlink() {
  platform::Registers r;
  r.AX = 0x1003;
  r.BX = 0;
  platform::Intr(0x10, r);
}

void WriteAt(int column, int row, std::string_view text) {
  platform::GotoXY(column, row);
  platform::Write(text);
}

void ClearRow(int row) {
  platform::GotoXY(1, row);
  platform::ClrEol();
}

void WaitKey() {
  if (!KeepTypeAhead) platform::DropKeysTypedAhead();
  uint8_t code = platform::ReadKey();
  LastKey = code;
  LastKeyExtended = true;
  if (code == 0)
    LastKey = platform::ReadKey();
  else
    LastKeyExtended = false;
}

void ShowMessage(std::string_view text) {
  SetColors(White, LightRed);
  ClearRow(11);
  ClearRow(12);
  platform::Write(text);
  ClearRow(13);
  WaitKey();
}

// A file that can be read counts as present, a write-protected one too: every caller only
// reads it, and taking a read-only catalogue or exchange file for missing would start an
// empty list that the next save writes over the catalogue.
bool FileExists(const std::string& name) { return platform::FileReadable(name); }

std::string IntToStr(int32_t value) { return std::to_string(value); }

namespace {
// Fixed-point text of |value| rounded half away from zero at the last decimal. The decimal
// text of the double is exact, so ties are recognised as ties, not as the binary value's
// nearest neighbour.
// The same in whole numbers, for up to three decimals and magnitudes below 10^15 (the
// distances of every list): |value| times 10^decimals takes at most 60 significant bits,
// so a long double of 64 holds it exactly, and adding one half as well; the floor is then
// the rounded result. False where that does not hold.
bool WholeNumberFixedText(double value, int decimals, std::string& text) {
  if constexpr (std::numeric_limits<long double>::digits < 64) return false;
  const double magnitude = std::fabs(value);
  if (decimals < 0 || decimals > 3 || !(magnitude < 1e15)) return false;
  constexpr long double Scale[] = {1, 10, 100, 1000};
  const auto scaled = static_cast<uint64_t>(
      std::floor(static_cast<long double>(magnitude) * Scale[decimals] + 0.5L));
  char digits[32];
  char* end = std::to_chars(digits, digits + sizeof digits, scaled).ptr;
  std::string kept(digits, end);
  if (kept.size() <= static_cast<size_t>(decimals))
    kept.insert(0, static_cast<size_t>(decimals) + 1 - kept.size(), '0');
  text.clear();
  if (value < 0 && scaled != 0) text += '-';
  text.append(kept, 0, kept.size() - static_cast<size_t>(decimals));
  if (decimals > 0) text.append(".").append(kept, kept.size() - static_cast<size_t>(decimals));
  return true;
}

std::string FixedText(double value, int decimals) {
  if (std::string text; WholeNumberFixedText(value, decimals, text)) return text;
  // Room for the largest double's 309 integer digits, 255 decimals and the extra digits.
  char buffer[640];
  double magnitude = std::fabs(value);
  // The extra digits show whether the dropped part is at least one half.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 25, magnitude);
  std::string digits(buffer);
  size_t point = digits.find('.');
  std::string integerPart = digits.substr(0, point);
  std::string fraction = digits.substr(point + 1);
  std::string kept = integerPart + fraction.substr(0, static_cast<size_t>(decimals));
  bool roundUp = fraction[static_cast<size_t>(decimals)] >= '5';
  if (roundUp) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[static_cast<size_t>(i)];
  }
  std::string text = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
  if (decimals > 0) text += "." + kept.substr(kept.size() - static_cast<size_t>(decimals));
  bool zero = kept.find_first_not_of('0') == std::string::npos;
  if (value < 0 && !zero) text.insert(text.begin(), '-');
  return text;
}
}  // namespace

std::string RealToStr(double value, uint8_t intWidth, uint8_t decimals) {
  if (value < 1e9) {
    std::string text = FixedText(value, decimals);
    size_t width = static_cast<size_t>(intWidth) + decimals;
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return Cut255(std::move(text));
  }
  // The 17-character exponent form " 1.2345678900E+09" without its last four fraction digits.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, " %.10E", value);
  std::string text(buffer);
  size_t e = text.find('E');
  std::string exponent = text.substr(e + 2);
  while (exponent.size() < 2) exponent.insert(0, "0");
  text = text.substr(0, e - 4) + "E" + text[e + 1] + exponent;
  return text;
}

// The column has room for eleven characters up to the screen's edge. Distances from 10^8
// on would run into the next row, so they are shortened to fit: the exponent form loses
// its leading blank and its last fraction digit, the fixed form its last decimal.
std::string DistanceColumnText(double distance) {
  constexpr size_t Room = 11;
  std::string text = RealToStr(distance, 8, 2);
  if (text.size() <= Room) return text;
  const size_t exponent = text.find('E');
  if (exponent == std::string::npos) return text.substr(0, Room);
  if (text[0] == ' ') text.erase(0, 1);
  while (text.size() > Room && text.find('E') > 2) text.erase(text.find('E') - 1, 1);
  return text;
}

std::string RepeatStr(std::string_view s, uint8_t count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += s;
  return Cut255(std::move(result));
}

int16_t StrToInt(std::string_view text) {
  // Wraps modulo 2^16 however many digits come, through unsigned arithmetic.
  uint32_t value = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') value = value * 10u + static_cast<uint32_t>(c - '0');
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

int32_t DigitsToLong(std::string_view text) {
  // Unsigned arithmetic gives the wrap-around modulo 2^32 without undefined behaviour.
  uint32_t value = 0;
  bool negative = false;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      value = value * 10u + static_cast<uint32_t>(c - '0');
    else if (c == '-')
      negative = true;
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

double RealPower(double base, uint8_t exponent) {
  double result = 1.0;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

std::string Cut255(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}

uint8_t UpCase(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

}  // namespace console
