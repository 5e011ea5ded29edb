// The keyboard buffer: extended keys as 0 and scan code, and the BIOS-sized buffer.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyboardTest, ExtendedKeyComesAsZeroThenScanCode) {
  platform::ClearKeyBuffer();
  platform::PushExtendedKey(platform::scan::F3);
  platform::PushKey('=', 13);
  EXPECT_TRUE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_TRUE(platform::KeyPressed());  // the scan code is still owed
  EXPECT_EQ(platform::ReadKey(), 61);
  EXPECT_EQ(platform::ReadKey(), '=');
  EXPECT_FALSE(platform::KeyPressed());
}

TEST(KeyboardTest, FullBufferDropsFurtherKeys) {
  platform::ClearKeyBuffer();
  for (int i = 0; i < platform::KeyBufferCapacity + 5; ++i) platform::PushKey('a', 30);
  EXPECT_EQ(platform::KeysWaiting(), platform::KeyBufferCapacity);
  platform::ClearKeyBuffer();
  EXPECT_EQ(platform::KeysWaiting(), 0);
}

}  // namespace
