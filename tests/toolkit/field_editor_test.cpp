// The field editors: what typing gives, what the field shows while typing and after Enter.
#include "toolkit/field_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "support/headless_fixture.h"

namespace {

using testing_support::HeadlessTest;

class FieldEditorTest : public HeadlessTest {
 protected:
  // Types Script into a number field at column 10 of row 5 and returns the value.
  double TypeReal(const std::string& script, uint8_t w, uint8_t d) {
    Keys(script);
    platform::GotoXY(10, 5);
    double value = -1;
    console::EditReal(value, w, d);
    EXPECT_TRUE(host.ScriptDone());
    return value;
  }
  int32_t TypeLong(const std::string& script, uint8_t digits) {
    Keys(script);
    platform::GotoXY(10, 5);
    int32_t value = -1;
    console::EditLong(value, digits);
    EXPECT_TRUE(host.ScriptDone());
    return value;
  }
  std::string TypeText(const std::string& script, uint8_t maxLength) {
    Keys(script);
    platform::GotoXY(10, 5);
    std::string text = console::EditText(maxLength);
    EXPECT_TRUE(host.ScriptDone());
    return text;
  }
};

struct LongCase {
  const char* Script;
  uint8_t Digits;
  int32_t Expected;
};

TEST_F(FieldEditorTest, EditLongTakesDigitsAsTheRulesAllow) {
  const LongCase cases[] = {
      {"0\n0\n4\n2\nEnter", 7, 42},                 // leading zeros are dropped
      {"text:12345678\nEnter", 7, 1234567},          // the eighth digit is ignored
      {"-\n-\n5\nEnter", 7, 5},                      // two signs cancel
      {"-\ntext:17\nEnter", 7, -17},
      {"text:12\n-\nEnter", 7, -12},                 // the sign may come last
      {"Enter", 10, 0},
      {"text:1.5\nEnter", 7, 15},                    // no decimals: the point is ignored
      {"text:12\nBackspace\n3\nEnter", 2, 13},
      {"text:12\nEsc\nLeft\nF1\nEnter", 7, 12},      // Esc and extended keys do nothing
      {"text:2147483647\nEnter", 10, 2147483647},
      {"text:2147483648\nEnter", 10, 2147483647},    // beyond 32 bits: held at the edge
      {"text:9999999999\nEnter", 10, 2147483647},
      {"-\ntext:2147483648\nEnter", 10, -2147483647 - 1},
      {"-\ntext:9999999999\nEnter", 10, -2147483647 - 1},
      {"-\ntext:2147483647\nEnter", 10, -2147483647},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.Script);
    EXPECT_EQ(TypeLong(c.Script, c.Digits), c.Expected);
  }
}

struct RealCase {
  const char* Script;
  uint8_t W, D;
  double Expected;
};

TEST_F(FieldEditorTest, EditRealMovesBetweenIntegerAndFractionPart) {
  const RealCase cases[] = {
      {"1\n,\n2\n5\nEnter", 8, 3, 1.25},
      {"text:12345678\n9\n9\nEnter", 8, 3, 12345678.99},  // moves on to the decimals itself
      {"1\n.\nBackspace\nBackspace\nEnter", 8, 3, 0.0},   // back into the integer part
      {"text:1.2\nBackspace\nBackspace\n7\nEnter", 8, 3, 7.0},
      {"text:1.23456\nEnter", 8, 3, 1.234},                 // surplus decimals ignored
      {"text:1.2.3\nEnter", 8, 3, 1.23},                    // a second point changes nothing
      {"text:123456\nEnter", 5, 0, 12345.0},
      {"-\ntext:0.5\nEnter", 8, 3, -0.5},
      {"Enter", 8, 3, 0.0},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.Script);
    EXPECT_DOUBLE_EQ(TypeReal(c.Script, c.W, c.D), c.Expected);
  }
}

TEST_F(FieldEditorTest, NumberFieldShowsPlaceholdersWhileTypingAndPlainValueAfterEnter) {
  Keys("1\n,\n2");
  platform::GotoXY(10, 5);
  double value = 0;
  EXPECT_THROW(console::EditReal(value, 8, 3), hosts::ScriptExhausted);
  // The integer digits end in the last integer column, the point has its own column.
  EXPECT_EQ(Text(5, 9, 22), " _______1.2__ ");
  EXPECT_EQ(platform::WhereX(), 10 + 8 + 1 + 1);

  // A fresh field: every field starts empty.
  platform::ClearKeyBuffer();
  platform::GotoXY(10, 5);
  Keys("5\nEnter");
  console::EditReal(value, 8, 3);
  EXPECT_EQ(Text(5, 9, 22), "        5.0   ");
}

TEST_F(FieldEditorTest, NegativeNumberOfFullWidthStartsInTheSignColumn) {
  EXPECT_EQ(TypeLong("-\ntext:1234567\nEnter", 7), -1234567);
  EXPECT_EQ(Text(5, 9, 17), "-1234567 ");
  EXPECT_EQ(TypeLong("-\n-\n3\nEnter", 7), 3);
  EXPECT_EQ(Text(5, 9, 16), "       3");
}

TEST_F(FieldEditorTest, SignIsShownLeftOfTheFieldAsItIsToggled) {
  Keys("-\n4");
  platform::GotoXY(10, 5);
  int32_t value = 0;
  EXPECT_THROW(console::EditLong(value, 3), hosts::ScriptExhausted);
  EXPECT_EQ(Text(5, 9, 12), "-__4");
}

struct TextCase {
  const char* Script;
  uint8_t MaxLength;
  const char* Expected;  // UTF-8
};

TEST_F(FieldEditorTest, EditTextAcceptsOnlyItsCharacters) {
  const TextCase cases[] = {
      {"\"\n[\n~\n]\n{\n|\n}\nEnter", 30, ""},
      {"text:\xC3\xA4\xC3\x9F;\nEnter", 30, "\xC3\xA4\xC3\x9F;"},  // ä ß ;
      {"text:Abc Xyz!#\\^_`\nEnter", 30, "Abc Xyz!#\\^_`"},
      {"text:abcdefg\nEnter", 6, "abcdef"},
      {"Backspace\nEnter", 6, ""},
      {"text:ab\nBackspace\nc\nEsc\nF1\nLeft\nEnter", 6, "ac"},
      {"Enter", 6, ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Script);
    std::string typed = TypeText(c.Script, c.MaxLength);
    std::string utf8;
    for (char ch : typed) utf8 += platform::Cp437Glyph(static_cast<uint8_t>(ch));
    EXPECT_EQ(utf8, c.Expected);
  }
}

TEST_F(FieldEditorTest, TextFieldIsDrawnWithPlaceholdersAndBlankedOnEnter) {
  Keys("text:ab");
  platform::GotoXY(10, 5);
  EXPECT_THROW(console::EditText(6), hosts::ScriptExhausted);
  EXPECT_EQ(Text(5, 10, 16), "ab____ ");
  EXPECT_EQ(platform::WhereX(), 12);

  Keys("text:xy\nEnter");
  platform::GotoXY(10, 5);
  EXPECT_EQ(console::EditText(6), "xy");
  EXPECT_EQ(Text(5, 10, 16), "xy     ");
  EXPECT_EQ(platform::WhereX(), 12);
}

TEST_F(FieldEditorTest, EditorsKeepTheColoursInForce) {
  console::SetColors(14, 1);
  TypeLong("7\nEnter", 3);
  EXPECT_EQ(Attr(12, 5), 14 + 16 * 1);
  EXPECT_EQ(Attr(9, 5), 14 + 16 * 1);
}

}  // namespace
