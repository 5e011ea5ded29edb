// Turns the bytes a terminal sends into DOS key codes, mouse reports and the terminal's
// replies to queries: plain characters, UTF-8, the CSI and SS3 forms of cursor and function
// keys whatever TERM says (with keypad-transmit mode on or off), the kitty "CSI ... u" form,
// SGR and X10 mouse reports, control strings, and the markers of a bracketed paste, whose
// keys are marked as pasted. Sequences may arrive split across reads; a lone ESC becomes
// the Esc key only after a short wait.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hosts {

// One decoded input: a key (Ascii, or Ascii 0 with the scan code of an extended key), a
// mouse report (position as the terminal sent it, buttons held afterwards), or a reply of
// the terminal to a query (a CSI sequence no key has, or a control string), whole in Reply.
struct InputEvent {
  enum class Type { Key, Mouse, Reply } What = Type::Key;
  uint8_t Ascii = 0;
  uint8_t Scan = 0;
  int X = 0, Y = 0;     // cell or pixel position, as the terminal counts it
  int Buttons = 0;      // bit 0 left, bit 1 right, bit 2 middle, as the mouse driver counts
  bool Pasted = false;  // a key inside a bracketed paste
  std::string Reply;
};

// A lone ESC waits this long for a following byte before it counts as the Esc key.
inline constexpr int DefaultEscapeDelayMs = 25;
// Once "ESC [" or "ESC O" has arrived, the rest of the sequence may come late (SSH).
inline constexpr int SequenceDelayMs = 150;

// The decoder's state between reads: bytes of an unfinished sequence and the mouse
// buttons held according to the reports so far.
struct KeyDecoder {
  std::string Pending;
  bool Utf8 = true;  // false: bytes from 128 up are Latin-1 characters
  int EscapeDelayMs = DefaultEscapeDelayMs;
  int MouseButtons = 0;
  // Between the markers of a bracketed paste ("CSI 200 ~" ... "CSI 201 ~").
  bool Pasting = false;
  // The rest of an overlong sequence that is being passed over, up to its end.
  enum class Skipping { Nothing, Csi, ControlString } Skip = Skipping::Nothing;
};

// The escape delay from ESCDELAY (milliseconds), or the default when it is unset or bad.
int EscapeDelayFromEnvironment(const char* value);

// Decodes Bytes, appending every completed event to Out; an unfinished sequence is kept.
void DecodeBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<InputEvent>& out);

// How long to wait for more bytes before DecodeTimeout: -1 when nothing is pending.
int DecoderWaitMs(const KeyDecoder& decoder);

// No byte arrived within DecoderWaitMs: a lone ESC becomes Esc, ESC and a letter become
// the Alt key, anything else unfinished is dropped.
void DecodeTimeout(KeyDecoder& decoder, std::vector<InputEvent>& out);

// The BIOS scan code of an ordinary key (US layout), 0 where there is none.
uint8_t ScanCodeOfAscii(uint8_t ascii);

}  // namespace hosts
