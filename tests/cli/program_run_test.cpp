// The frame of a run: an end for want of memory is exit code 255 and a screen shown, even
// when showing the picture once more needs memory that is not there.
#include "cli/program_run.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "platform/crt.h"
#include "platform/exit_codes.h"
#include "platform/host.h"

namespace {

// A host whose picture cannot be shown for want of memory while its graphics are open.
class PictureWithoutMemoryHost : public platform::Host {
 public:
  void Present() override {
    if (GraphicsOpen) throw std::bad_alloc();
    ++TextPresents;
  }
  void PollInput() override {}
  void WaitForInput(int) override {}
  void Sleep(unsigned) override {}
  bool HasMouse() const override { return false; }
  void GraphicsModeChanged(bool open) override { GraphicsOpen = open; }
  void Finish() override { ++Finishes; }
  bool GraphicsOpen = false;
  int TextPresents = 0;
  int Finishes = 0;
};

TEST(ProgramRunTest, MemoryRunningOutWhileThePictureIsShownEndsWith255AndTheTextScreen) {
  for (bool pictureShown : {false, true}) {
    PictureWithoutMemoryHost host;
    cli::RunEnd end;
    ASSERT_NO_THROW(end = cli::RunOnHost(host, {"sternkat"}, [&]() -> int {
                      host.GraphicsOpen = pictureShown;
                      throw std::bad_alloc();
                    }));
    EXPECT_EQ(end.Code, platform::exitcode::OutOfMemory) << pictureShown;
    EXPECT_EQ(host.TextPresents, 1) << pictureShown;
    EXPECT_FALSE(host.GraphicsOpen) << pictureShown;
    EXPECT_EQ(host.Finishes, 1) << pictureShown;
  }
}

}  // namespace
