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

// A decimal field while it is edited: where it stands, its widths, and what was typed.
struct RealField {
  int X0 = 0, Y0 = 0;
  int Width = 0, Decimals = 0;  // digits before and after the point
  bool Negative = false;
  bool InIntPart = true;  // typing goes to the integer part, else to the decimals
  std::string IntText, FracText;
};

// The field's blanks: "_" per digit, a point and "_" per decimal.
std::string Placeholders(const RealField& f) {
  return RepeatStr("_", static_cast<uint8_t>(f.Width)) +
         (f.Decimals > 0 ? "." + RepeatStr("_", static_cast<uint8_t>(f.Decimals)) : std::string());
}

// What one plain key does to the field: digits fill the part being typed, a point or
// comma moves to the decimals, "-" turns the sign (shown at once), Backspace takes back.
void TakeKey(RealField& f, uint8_t key) {
  if (IsDigit(key)) {
    if (f.InIntPart) {
      const bool leadingZero = f.IntText.empty() && key == '0';
      if (!leadingZero && static_cast<int>(f.IntText.size()) < f.Width)
        f.IntText += static_cast<char>(key);
      // A full integer part moves on to the decimals by itself.
      if (static_cast<int>(f.IntText.size()) == f.Width && f.Decimals > 0) f.InIntPart = false;
    } else if (static_cast<int>(f.FracText.size()) < f.Decimals) {
      f.FracText += static_cast<char>(key);
    }
  } else if (key == '.' || key == ',') {
    if (f.Decimals > 0) f.InIntPart = false;
  } else if (key == '-') {
    f.Negative = !f.Negative;
    WriteSign(f.X0, f.Y0, f.Negative ? '-' : ' ');
  } else if (key == platform::ascii::Backspace) {
    if (f.InIntPart) {
      if (!f.IntText.empty()) f.IntText.pop_back();
    } else if (!f.FracText.empty()) {
      f.FracText.pop_back();
    } else {
      if (!f.IntText.empty()) f.IntText.pop_back();
      f.InIntPart = true;
    }
  }
}

// The field while it is edited, with the cursor where the next digit goes.
void DrawEditing(const RealField& f) {
  platform::GotoXY(f.X0, f.Y0);
  platform::Write(Placeholders(f));
  if (!f.IntText.empty()) WriteRightAligned(f.IntText, f.X0 + f.Width - 1, f.Y0);
  if (f.Decimals > 0) {
    platform::GotoXY(f.X0 + f.Width, f.Y0);
    platform::Write("." + f.FracText);
  }
  if (f.InIntPart) {
    platform::GotoXY(f.X0 + f.Width, f.Y0);
  } else {
    platform::GotoXY(f.X0 + f.Width + 1 + static_cast<int>(f.FracText.size()), f.Y0);
  }
}

// The committed value in plain form, in place of the field.
void DrawCommitted(const RealField& f) {
  platform::GotoXY(f.X0, f.Y0);
  platform::Write(RepeatStr(" ", static_cast<uint8_t>(f.Width)));
  WriteSign(f.X0, f.Y0, ' ');
  if (f.Decimals > 0) {
    platform::GotoXY(f.X0 + f.Width, f.Y0);
    platform::Write("." + RepeatStr(" ", static_cast<uint8_t>(f.Decimals)));
  }
  // A negative number with all W digits starts in the sign column.
  std::string shown = f.Negative ? "-" + f.IntText : f.IntText;
  const int start = f.X0 + f.Width - static_cast<int>(shown.size());
  if (start >= 1) {
    WriteRightAligned(shown, f.X0 + f.Width - 1, f.Y0);
  } else {
    platform::GotoXY(f.X0, f.Y0);
    platform::Write(f.IntText);
  }
  if (f.Decimals > 0) platform::Write("." + f.FracText);
}

// The value is summed digit by digit from the units upwards, then the fraction from its
// last digit, each with its power of ten.
double ValueOf(const RealField& f) {
  double sum = 0.0;
  const int intLength = static_cast<int>(f.IntText.size());
  for (int i = intLength - 1; i >= 0; --i) {
    const auto p = static_cast<uint8_t>(intLength - 1 - i);
    sum = StrToInt(f.IntText.substr(static_cast<size_t>(i), 1)) * RealPower(10.0, p) + sum;
  }
  const int fracLength = static_cast<int>(f.FracText.size());
  for (int i = fracLength - 1; i >= 0; --i) {
    const auto k = static_cast<uint8_t>(i + 1);
    sum = StrToInt(f.FracText.substr(static_cast<size_t>(i), 1)) / RealPower(10.0, k) + sum;
  }
  return f.Negative ? sum * -1.0 : sum;
}

}  // namespace

void EditReal(double& value, uint8_t intDigits, uint8_t decimals) {
  RealField field;
  field.X0 = platform::WhereX();
  field.Y0 = platform::WhereY();
  field.Width = intDigits;
  field.Decimals = decimals;
  platform::GotoXY(field.X0, field.Y0);
  platform::Write(Placeholders(field));
  platform::GotoXY(field.X0 + field.Width, field.Y0);

  for (;;) {
    WaitKey();
    // Function, cursor and Alt keys change nothing; the field is only redrawn.
    if (!LastKeyExtended) TakeKey(field, LastKey);
    DrawEditing(field);
    if (!LastKeyExtended && LastKey == platform::ascii::Enter) break;
  }

  if (field.IntText.empty()) field.IntText = "0";
  if (field.FracText.empty()) field.FracText = "0";
  DrawCommitted(field);
  value = ValueOf(field);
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
