// The two text-screen effects: a bright band that sweeps over a centred line as it is
// written, and a wipe that fades the whole screen out from left to right. Both give way
// at once to a waiting key, so a user who presses one skips them.
#include "toolkit/text_effects.h"

#include "platform/crt.h"
#include "platform/keyboard.h"
#include "toolkit/toolkit.h"

namespace console {

// Set while the browser writes its intro window: moves the centre of a swept line and
// keeps the window's background under the band.
bool SweepInWindow = false;

namespace {

using enum platform::Color;

constexpr unsigned SweepStepMs = 50;
constexpr unsigned WipeStepMs = 30;

}  // namespace

void SweepLine(std::string_view text, bool centred) {
  if (platform::KeyPressed()) return;
  const int y = platform::WhereY();
  const int c = platform::WhereX();
  const uint8_t fg = CurrentFg;
  const uint8_t bg = CurrentBg;
  const uint8_t trailingBg = SweepInWindow ? bg : uint8_t{Black};
  const int n = static_cast<int>(text.size());
  const int width = platform::WindowRight() - platform::WindowLeft() + 1;

  int x = c;
  if (centred) x = (SweepInWindow ? 33 : 40) - n / 2;

  // The band, from its head to its tail: a character is drawn black first, then dark
  // grey, light grey and white, and settles in the final colours.
  const uint8_t bandFg[5] = {fg, White, LightGrey, DarkGrey, Black};
  for (int s = -3; s <= n; ++s) {
    for (int j = 0; j <= 4; ++j) {
      const int p = s + j;
      if (p < 1 || p > n) continue;
      // A character that falls outside the window is left out rather than written
      // wherever the cursor happens to stand.
      if (x + p < 1 || x + p > width) continue;
      SetColors(bandFg[j], j == 0 ? bg : trailingBg);
      platform::GotoXY(x + p, y);
      platform::Write(text.substr(static_cast<size_t>(p - 1), 1));
    }
    // A key cuts the line short; it stays partly coloured and the line is not ended.
    if (platform::KeyPressed()) return;
    platform::Delay(SweepStepMs);
  }
  platform::WriteLn();
}

void WipeScreen() {
  if (platform::KeyPressed()) return;
  // The edge behind which everything is black, then dark grey, light grey and white.
  constexpr uint8_t EdgeColours[4] = {Black, DarkGrey, LightGrey, White};
  platform::TextCell* buffer = platform::TextBuffer();
  for (int i = 0; i < platform::ScreenColumns; ++i) {
    for (int row = 0; row < platform::ScreenRows; ++row) {
      for (int k = 0; k < 4; ++k) {
        const int column = i + k;
        if (column >= platform::ScreenColumns) break;
        buffer[row * platform::ScreenColumns + column].Attr = EdgeColours[k];
      }
    }
    platform::MarkTextChanged();
    platform::Delay(WipeStepMs);
  }
  platform::ClrScr();
}

}  // namespace console
