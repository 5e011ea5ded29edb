// Code page 437 and Unicode.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Every byte with the character a DOS screen shows for it, made once from Python's cp437
// codec and the Unicode names of the control-range symbols.
struct Glyph {
  uint8_t Byte;
  char32_t Unicode;
};
constexpr Glyph ShownGlyphs[] = {
#include "platform/cp437_glyphs.inc"
};
static_assert(std::size(ShownGlyphs) == 256);

TEST(Cp437Test, EveryByteShowsItsGlyphAndTheGlyphLeadsBack) {
  for (int byte = 0; byte < 256; ++byte) {
    const Glyph& g = ShownGlyphs[byte];
    ASSERT_EQ(g.Byte, byte);
    EXPECT_EQ(platform::Cp437ToUnicode(g.Byte), g.Unicode) << byte;
    // Byte 0 shows a blank, which leads back to the blank 32; the glyphs of LF and CR lead
    // back to nothing, as read back as those bytes they would break a line.
    if (byte == '\n' || byte == '\r') {
      EXPECT_EQ(platform::UnicodeToCp437(g.Unicode), -1) << byte;
    } else if (byte != 0) {
      EXPECT_EQ(platform::UnicodeToCp437(g.Unicode), g.Byte) << byte;
    }
  }
}

TEST(Cp437Test, GermanLettersBoxDrawingAndControlGlyphs) {
  struct Case {
    uint8_t Byte;
    char32_t Unicode;
  };
  for (Case c : {Case{0x84, U'ä'}, Case{0x94, U'ö'}, Case{0x81, U'ü'}, Case{0x8E, U'Ä'},
                 Case{0x99, U'Ö'}, Case{0x9A, U'Ü'}, Case{0xE1, U'ß'}, Case{0xC4, U'─'},
                 Case{0xDB, U'█'}, Case{0x01, U'☺'}, Case{0x03, U'♥'}, Case{'A', U'A'}}) {
    EXPECT_EQ(platform::Cp437ToUnicode(c.Byte), c.Unicode) << int(c.Byte);
    EXPECT_EQ(platform::UnicodeToCp437(c.Unicode), c.Byte) << int(c.Byte);
  }
  EXPECT_EQ(platform::UnicodeToCp437(U'€'), -1);
}

TEST(Cp437Test, Utf8ConvertsOnlyWhenValid) {
  std::string out = "unchanged";
  EXPECT_TRUE(platform::Utf8ToCp437("N\xC3\xA4he Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC", out));
  EXPECT_EQ(out, "N\x84he Gr\x94\xE1" "e ?");
  out = "unchanged";
  EXPECT_FALSE(platform::Utf8ToCp437("N\x84he", out));  // a code page 437 file
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(platform::Utf8ToCp437("\xC3", out));           // cut short
  EXPECT_FALSE(platform::Utf8ToCp437("\xC0\xAF", out));       // over-long
  EXPECT_TRUE(platform::LooksLikeUtf8("N\xC3\xA4he"));
  EXPECT_FALSE(platform::LooksLikeUtf8("plain ASCII"));
  EXPECT_FALSE(platform::LooksLikeUtf8("N\x84he"));
  EXPECT_EQ(platform::Cp437ToUtf8("N\x84he"), "N\xC3\xA4he");
}

TEST(Cp437Test, GlyphsOfLineFeedAndCarriageReturnNeverBreakALine) {
  // Shown as on DOS, but a file's ♪ and ◙ are read as characters without a byte of their
  // own: as 0Dh and 0Ah they would cut the name in two.
  EXPECT_EQ(platform::Cp437ToUnicode(0x0D), U'♪');
  EXPECT_EQ(platform::Cp437ToUnicode(0x0A), U'◙');
  EXPECT_EQ(platform::UnicodeToCp437(U'♪'), -1);
  EXPECT_EQ(platform::UnicodeToCp437(U'◙'), -1);
  EXPECT_EQ(platform::UnicodeToCp437(U'\r'), 0x0D);
  std::string out;
  ASSERT_TRUE(
      platform::Utf8ToCp437("PS;1;2;3;4;5;Lied \u266A der Sterne\r\nUS;7;7;7 \u25D9\r\n", out));
  EXPECT_EQ(out, "PS;1;2;3;4;5;Lied ? der Sterne\r\nUS;7;7;7 ?\r\n");
}

TEST(Cp437Test, DecodeUtf8TellsCutShortFromInvalid) {
  struct Case {
    const char* Bytes;
    platform::Utf8Result Result;
    char32_t Character;
    size_t Used;
  };
  using R = platform::Utf8Result;
  const Case cases[] = {
      {"A", R::Valid, U'A', 1},
      {"\xC3\xA4x", R::Valid, U'ä', 2},
      {"\xE2\x82\xAC", R::Valid, U'€', 3},
      {"\xF0\x9F\x98\x80", R::Valid, U'\U0001F600', 4},
      {"\xE2\x82", R::Incomplete, 0, 0},  // the rest may come with the next read
      {"\xF0", R::Incomplete, 0, 0},
      {"\xE2\x41", R::Invalid, 0, 0},          // broken by an ASCII byte
      {"\xC0\xAF", R::Invalid, 0, 0},          // over-long "/"
      {"\xE0\x80\xAF", R::Invalid, 0, 0},      // over-long "/" in three bytes
      {"\xED\xA0\x80", R::Invalid, 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", R::Invalid, 0, 0},  // beyond U+10FFFF
      {"\x80", R::Invalid, 0, 0},              // a stray continuation byte
      {"\xFF", R::Invalid, 0, 0},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    char32_t character = 0;
    EXPECT_EQ(platform::DecodeUtf8(c.Bytes, pos, character), c.Result) << c.Bytes;
    EXPECT_EQ(pos, c.Used) << c.Bytes;
    if (c.Result == R::Valid) {
      EXPECT_EQ(character, c.Character) << c.Bytes;
    }
  }
}

}  // namespace
