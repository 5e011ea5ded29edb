// The headless host types like a patient person and never lets a test hang.
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/keyboard.h"

namespace {

class HeadlessHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ClearKeyBuffer();
    platform::InstallHost(&host);
  }
  void TearDown() override { platform::InstallHost(nullptr); }
  hosts::HeadlessHost host;
};

TEST_F(HeadlessHostTest, KeysArriveOnlyWhenTheProgramWaits) {
  host.AddKeys("text:ab\nF1\n");
  EXPECT_FALSE(platform::KeyPressed());  // a poll does not make the person type
  EXPECT_EQ(platform::ReadKey(), 'a');
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadKey(), 'b');
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_EQ(platform::ReadKey(), platform::scan::F1);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_THROW(platform::ReadKey(), hosts::ScriptExhausted);
}

TEST_F(HeadlessHostTest, AheadKeysComeWithTheStepBeforeThem) {
  host.AddKeys("ahead x\nEsc\nahead J\nahead N\nEnter\n");
  EXPECT_TRUE(platform::KeyPressed());  // typed before the program looked
  EXPECT_EQ(platform::ReadKey(), 'x');
  EXPECT_EQ(platform::ReadKey(), 27);
  EXPECT_EQ(platform::KeysWaiting(), 2);
  EXPECT_EQ(platform::ReadKey(), 'J');
  EXPECT_EQ(platform::ReadKey(), 'N');
  EXPECT_EQ(platform::ReadKey(), 13);
}

TEST_F(HeadlessHostTest, WaitingWithKeysPendingTakesTheNextStepOrEnds) {
  // The map waits for a held button to come up while a key is already in the buffer.
  host.SetMouse(true);
  host.AddKeys("x\nrelease\n");
  platform::WaitForInput(50);
  ASSERT_EQ(platform::KeysWaiting(), 1);
  platform::WaitForInput(50);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_THROW(platform::WaitForInput(50), hosts::ScriptExhausted);
  EXPECT_EQ(platform::ReadKey(), 'x');
}

TEST_F(HeadlessHostTest, PausesTakeNoTime) {
  // The pause is counted, and on the clock far less than half of it passes.
  const auto start = std::chrono::steady_clock::now();
  platform::Delay(1000);
  const auto passed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(host.SleptMilliseconds(), 1000u);
  EXPECT_LT(passed, std::chrono::milliseconds(500));
}

TEST(KeyScriptTest, NamesCharactersAndTextBecomeDosCodes) {
  auto events = hosts::ParseKeyScript("# comment\nEsc\nBackspace\nDel\n\xC3\xA4\ntext:\xC3\x9F;\n\nq\r\n");
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].Ascii, 27);
  EXPECT_EQ(events[1].Ascii, 8);
  EXPECT_EQ(events[2].Ascii, 0);
  EXPECT_EQ(events[2].Scan, platform::scan::Del);
  EXPECT_EQ(events[3].Ascii, 0x84);
  EXPECT_EQ(events[4].Ascii, 0xE1);
  EXPECT_EQ(events[5].Ascii, ';');
  EXPECT_EQ(events[6].Ascii, 'q');
  // A question mark is a character like any other, also behind an umlaut.
  events = hosts::ParseKeyScript("text:\xC3\xA4?\n");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Ascii, 0x84);
  EXPECT_EQ(events[1].Ascii, '?');
}

TEST(KeyScriptTest, UnreadableLinesNameTheirNumber) {
  for (const char* bad : {"Enter\nFoo\n", "x\n\xE2\x82\xAC\n", "Esc\nmouse 1\n", "Esc\npress up\n",
                          "x\ntext:?\xE2\x82\xAC\n", "x\ntext:?x\xD2\xAF\n"}) {
    try {
      hosts::ParseKeyScript(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find('2'), std::string::npos) << e.what();
    }
  }
}

}  // namespace
