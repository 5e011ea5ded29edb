// Line editors that take typed input in place at the cursor: a decimal number with fixed
// integer and fraction widths, a signed whole number and a short text. Every field starts
// empty, only Enter leaves, and the committed value stays drawn in plain form.
#include "toolkit/field_editor.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/crt.h"
#include "platform/keyboard.h"
#include "toolkit/toolkit.h"

namespace console {

namespace {

bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

// Writes a text so that its last character stands in column EndColumn of row Y.
void WriteRightAligned(const std::string& text, int endColumn, int y) {
  platform::GotoXY(endColumn + 1 - static_cast<int>(text.size()), y);
  platform::Write(text);
}

// Writes a character in the sign column; a field that starts in the window's first
// column has no sign column, and the sign then lives only in the value.
void WriteSign(int x0, int y0, char sign) {
  if (x0 <= 1) return;
  platform::GotoXY(x0 - 1, y0);
  platform::Write(std::string(1, sign));
}

// The characters a text field takes: printable ASCII without the double quote, the
// square and curly brackets, the bar and the tilde, plus the German umlauts and sharp s.
bool IsAcceptedTextChar(uint8_t ch) {
  if (ch == 32 || ch == 33) return true;
  if (ch >= 35 && ch <= 90) return true;
  if (ch == 92) return true;
  if (ch >= 94 && ch <= 122) return true;
  switch (ch) {
    case 129: case 132: case 142: case 148: case 153: case 154: case 225:
      return true;
    default:
      return false;
  }
}

}  // namespace

void EditReal(double& value, uint8_t intDigits, uint8_t decimals) {
  const int x0 = platform::WhereX();
  const int y0 = platform::WhereY();
  const int w = intDigits;
  const int d = decimals;
  bool negative = false;
  bool inIntPart = true;
  std::string intText;
  std::string fracText;

  const std::string placeholders =
      RepeatStr("_", intDigits) + (d > 0 ? "." + RepeatStr("_", decimals) : std::string());
  platform::GotoXY(x0, y0);
  platform::Write(placeholders);
  platform::GotoXY(x0 + w, y0);

  for (;;) {
    WaitKey();
    const uint8_t key = LastKey;
    // Function, cursor and Alt keys change nothing; the field is only redrawn.
    if (!LastKeyExtended) {
      if (IsDigit(key)) {
        if (inIntPart) {
          const bool leadingZero = intText.empty() && key == '0';
          if (!leadingZero && static_cast<int>(intText.size()) < w) intText += static_cast<char>(key);
          // A full integer part moves on to the decimals by itself.
          if (static_cast<int>(intText.size()) == w && d > 0) inIntPart = false;
        } else if (static_cast<int>(fracText.size()) < d) {
          fracText += static_cast<char>(key);
        }
      } else if (key == '.' || key == ',') {
        if (d > 0) inIntPart = false;
      } else if (key == '-') {
        negative = !negative;
        WriteSign(x0, y0, negative ? '-' : ' ');
      } else if (key == platform::ascii::Backspace) {
        if (inIntPart) {
          if (!intText.empty()) intText.pop_back();
        } else if (!fracText.empty()) {
          fracText.pop_back();
        } else {
          if (!intText.empty()) intText.pop_back();
          inIntPart = true;
        }
      }
    }

    platform::GotoXY(x0, y0);
    platform::Write(placeholders);
    if (!intText.empty()) WriteRightAligned(intText, x0 + w - 1, y0);
    if (d > 0) {
      platform::GotoXY(x0 + w, y0);
      platform::Write("." + fracText);
    }
    if (inIntPart) {
      platform::GotoXY(x0 + w, y0);
    } else {
      platform::GotoXY(x0 + w + 1 + static_cast<int>(fracText.size()), y0);
    }

    if (!LastKeyExtended && key == platform::ascii::Enter) break;
  }

  if (intText.empty()) intText = "0";
  if (fracText.empty()) fracText = "0";
  platform::GotoXY(x0, y0);
  platform::Write(RepeatStr(" ", intDigits));
  WriteSign(x0, y0, ' ');
  if (d > 0) {
    platform::GotoXY(x0 + w, y0);
    platform::Write("." + RepeatStr(" ", decimals));
  }
  // A negative number with all W digits starts in the sign column.
  std::string shown = negative ? "-" + intText : intText;
  const int start = x0 + w - static_cast<int>(shown.size());
  if (start >= 1) {
    WriteRightAligned(shown, x0 + w - 1, y0);
  } else {
    platform::GotoXY(x0, y0);
    platform::Write(intText);
  }
  if (d > 0) platform::Write("." + fracText);

  // The value is summed digit by digit from the units upwards, then the fraction from
  // its last digit, each with its power of ten.
  double sum = 0.0;
  const int intLength = static_cast<int>(intText.size());
  for (int i = intLength - 1; i >= 0; --i) {
    const auto p = static_cast<uint8_t>(intLength - 1 - i);
    sum = StrToInt(intText.substr(static_cast<size_t>(i), 1)) * RealPower(10.0, p) + sum;
  }
  const int fracLength = static_cast<int>(fracText.size());
  for (int i = fracLength - 1; i >= 0; --i) {
    const auto k = static_cast<uint8_t>(i + 1);
    sum = StrToInt(fracText.substr(static_cast<size_t>(i), 1)) / RealPower(10.0, k) + sum;
  }
  value = negative ? sum * -1.0 : sum;
}

void EditLong(int32_t& value, uint8_t digits) {
  double real = 0.0;
  EditReal(real, digits, 0);
  // Ten digits can exceed the 32-bit range; such a number is held at the range's edge.
  constexpr double Lowest = std::numeric_limits<int32_t>::min();
  constexpr double Highest = std::numeric_limits<int32_t>::max();
  if (real <= Lowest) {
    value = std::numeric_limits<int32_t>::min();
  } else if (real >= Highest) {
    value = std::numeric_limits<int32_t>::max();
  } else {
    value = static_cast<int32_t>(std::trunc(real));
  }
}

std::string EditText(uint8_t maxLength) {
  const int x0 = platform::WhereX();
  const int y0 = platform::WhereY();
  std::string text;
  platform::Write(RepeatStr("_", maxLength));
  platform::GotoXY(x0, y0);

  for (;;) {
    WaitKey();
    const uint8_t key = LastKey;
    if (!LastKeyExtended) {
      if (key == platform::ascii::Enter) {
        platform::GotoXY(x0, y0);
        platform::Write(RepeatStr(" ", maxLength));
        platform::GotoXY(x0, y0);
        platform::Write(text);
        return text;
      }
      if (IsAcceptedTextChar(key)) {
        if (text.size() < maxLength) text += static_cast<char>(key);
      } else if (key == platform::ascii::Backspace) {
        if (!text.empty()) text.pop_back();
      }
    }
    platform::GotoXY(x0, y0);
    platform::Write(RepeatStr("_", maxLength));
    platform::GotoXY(x0, y0);
    platform::Write(text);
  }
}

}  // namespace console
