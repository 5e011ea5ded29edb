// A fixture for the browser, its commands and the entry form: the headless screen with the
// browser's state reset, a way to run the browser until the script is used up, and the
// colour attributes the browser draws with.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/browser.h"
#include "support/headless_fixture.h"
#include "toolkit/reference_point.h"
#include "toolkit/text_effects.h"

namespace testing_support {

// Attributes (foreground + 16 x background) of the browser's rows.
inline constexpr uint8_t ListRowAttr = 7 + 16 * 1;      // light grey on blue
inline constexpr uint8_t CurrentRowAttr = 15 + 16 * 9;  // white on light blue
inline constexpr uint8_t CurrentRefAttr = 12 + 16 * 9;  // light red on light blue
inline constexpr uint8_t RefRowAttr = 4 + 16 * 1;       // red on blue

class BrowserTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    console::RefX = console::RefY = console::RefZ = 0;
    console::RefObject = nullptr;
    console::CurrentObject = store::ListHead;
    console::SweepInWindow = false;
  }

  // Runs the browser from the head with the keys of Script; the browser is left when
  // the script is used up, with the screen as it was drawn for the next key.
  void Browse(const std::string& script) {
    if (!script.empty()) Keys(script);
    EXPECT_THROW(console::BrowseObjects(store::ListHead), hosts::ScriptExhausted);
  }

  // Appends Count objects of a kind at X = 1, 2, ... on from First.
  static void AppendMany(int count, store::ObjectKind kind, int32_t first = 1) {
    for (int i = 0; i < count; ++i) Append(kind, first + i, 0, 0);
  }

  static store::SpaceObject* Nth(int number) {
    store::SpaceObject* p = store::ListHead;
    while (p != nullptr && p->Number != number) p = p->Next;
    return p;
  }

  static int CountObjects() {
    int n = 0;
    for (store::SpaceObject* p = store::ListHead->Next; p != nullptr; p = p->Next) ++n;
    return n;
  }

  // The Number shown at the start of a list row, or -1 for a row without one.
  static int NumberInRow(int row) {
    const std::string text = Text(row, 1, 4);
    if (text[0] < '0' || text[0] > '9') return -1;
    return std::stoi(text);
  }
};

}  // namespace testing_support
