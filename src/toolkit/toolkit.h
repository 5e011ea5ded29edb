// Console primitives that every screen uses: colours with bright backgrounds, waiting for
// one key, the red message bar, the file test and the conversions between numbers and text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

extern uint8_t CurrentFg;
extern uint8_t CurrentBg;
extern uint8_t LastKey;        // character, or scan code of an extended key
extern bool LastKeyExtended;
extern bool KeepTypeAhead;     // while set, WaitKey keeps keys already waiting

// Sets the colours for all following output (attribute Fg + 16 x Bg, bright backgrounds
// included), records them in CurrentFg/CurrentBg and returns "". Callers that change
// colours between the items of one line write the items one after another.
std::string SetColors(uint8_t fg, uint8_t bg);
void DisableBlink();
// Writes text at the window-relative column and row.
void WriteAt(int column, int row, std::string_view text);
// Clears a row of the window from its first column on, in the current colours.
void ClearRow(int row);
void WaitKey();
void ShowMessage(std::string_view text);
bool FileExists(const std::string& name);
std::string IntToStr(int32_t value);
std::string RealToStr(double value, uint8_t intWidth, uint8_t decimals);
// A distance as the browser's distance column shows it, at most eleven characters: two
// decimals, the exponent form from 10^9 on, shortened from 10^8 on to fit. The command
// line's list writes the same text.
std::string DistanceColumnText(double distance);
std::string RepeatStr(std::string_view s, uint8_t count);
// The digits of Text as a number, every other character passed over; wraps modulo 2^16.
int16_t StrToInt(std::string_view text);
int32_t DigitsToLong(std::string_view text);
double RealPower(double base, uint8_t exponent);

// Cuts a string to the 255 bytes that a string can hold.
std::string Cut255(std::string s);
// Upper case of a code page 437 letter as the program compares keys (a-z only).
uint8_t UpCase(uint8_t ch);

}  // namespace console
