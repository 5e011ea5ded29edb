// The keyboard buffer: extended keys as 0 and scan code, the BIOS-sized buffer, and which
// waiting keys survive the drop of keys typed ahead.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>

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

// What waits when the program comes back from a redraw: the rest of the burst of the key it
// took is typed input, pasted keys too; keys that arrived on their own meanwhile go.
TEST(KeyboardTest, DroppingTypeAheadKeepsTheTakenKeysBurstAndPastedKeys) {
  using platform::KeyArrival;
  platform::ClearKeyBuffer();
  platform::PushKey('1', 2);
  platform::PushKey('2', 3, KeyArrival::WithPrevious);
  platform::PushKey('0', 11, KeyArrival::WithPrevious);
  ASSERT_EQ(platform::ReadKey(), '1');
  platform::PushExtendedKey(platform::scan::Down);  // held down during the redraw
  platform::PushExtendedKey(platform::scan::Down, KeyArrival::WithPrevious);
  platform::PushKey('p', 25, KeyArrival::Pasted);
  platform::PushKey('z', 44, KeyArrival::WithPrevious);  // after the paste, in the Down burst
  platform::DropKeysTypedAhead();
  std::string left;
  while (platform::KeysWaiting() > 0) left += static_cast<char>(platform::ReadKey());
  EXPECT_EQ(left, "20p");

  // The rest of a burst goes once a key of another burst has been taken.
  platform::PushKey('a', 30);
  platform::PushKey('b', 48, KeyArrival::WithPrevious);
  platform::PushKey('c', 46);
  ASSERT_EQ(platform::ReadKey(), 'a');
  ASSERT_EQ(platform::ReadKey(), 'b');
  ASSERT_EQ(platform::ReadKey(), 'c');
  platform::PushKey('d', 32, KeyArrival::WithPrevious);
  platform::PushKey('e', 18);
  platform::DropKeysTypedAhead();
  EXPECT_EQ(platform::KeysWaiting(), 1);
  EXPECT_EQ(platform::ReadKey(), 'd');

  // Before any key was taken, only pasted keys wait.
  platform::ClearKeyBuffer();
  platform::PushKey('x', 45);
  platform::PushKey('y', 21, KeyArrival::Pasted);
  platform::DropKeysTypedAhead();
  EXPECT_EQ(platform::KeysWaiting(), 1);
  EXPECT_EQ(platform::ReadKey(), 'y');
}

}  // namespace
