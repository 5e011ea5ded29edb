/*
 * Encodes short byte strings and compares the Base64 text, padding included.
 */
#include "imaging/base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, TestVectorsOfTheStandard) {
  // The last row passes length 3 because its leading zero byte would otherwise end the string.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xFB\xFF", 3), "APv/"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(imaging::Base64(bytes), text) << bytes;
}

}  // namespace
