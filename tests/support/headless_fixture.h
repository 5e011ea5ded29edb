// A fixture for tests that drive routines through the headless host: a fresh screen, an
// empty keyboard buffer, the console's key state and colours at zero, a new list head,
// and the command line given by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "store/object_list.h"
#include "toolkit/toolkit.h"

namespace testing_support {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallHost(&host);
    platform::ResetTextScreen();
    platform::ClearKeyBuffer();
    platform::SetCommandLine({"sternkat"});
    platform::LimitAllocationsForTesting(-1);
    console::CurrentFg = console::CurrentBg = 0;
    console::LastKey = 0;
    console::LastKeyExtended = false;
    console::KeepTypeAhead = false;
    store::CreateListHead();
    store::ShowNames = false;
  }
  void TearDown() override {
    store::FreeList();
    platform::LimitAllocationsForTesting(-1);
    platform::InstallHost(nullptr);
  }

  // Keys in script form, one a line: "text:abc\nEnter\nF1".
  void Keys(const std::string& script) { host.AddKeys(script); }
  // The text of one screen row (1-based) as UTF-8.
  static std::string Row(int row) { return platform::RowAsUtf8(row); }
  // Checks that a row begins with Text (UTF-8).
  static void ExpectRowStarts(int row, const std::string& text) {
    EXPECT_EQ(Row(row).substr(0, text.size()), text) << "row " << row;
  }
  // Characters From..To (1-based, inclusive) of a row as UTF-8.
  static std::string Text(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += platform::Cp437Glyph(platform::CellAt(c, row).Char);
    return s;
  }
  static uint8_t Attr(int column, int row) { return platform::CellAt(column, row).Attr; }
  // Runs Body and returns the exit code it ends the program with (-1: it returned).
  template <class F>
  static int ExitCodeOf(F body) {
    try {
      body();
    } catch (const platform::ProgramExit& e) {
      return e.Code;
    }
    return -1;
  }
  // Appends a node behind the last one.
  static store::SpaceObject* Append(store::ObjectKind kind, int32_t x, int32_t y, int32_t z) {
    store::SpaceObject* p = store::ListHead;
    while (p->Next) p = p->Next;
    store::NewObject(p);
    p->Kind = kind;
    p->X = x;
    p->Y = y;
    p->Z = z;
    return p;
  }

  hosts::HeadlessHost host;
};

}  // namespace testing_support
