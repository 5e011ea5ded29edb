// Terminal bytes to DOS key codes and mouse reports, table-driven. Every form a terminal
// may send for a key is accepted whatever TERM claims, because the same program runs in
// xterm, tmux, the Linux console and over SSH with a wrong TERM.
#include "hosts/input/key_decoder.h"

#include <array>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace hosts {
namespace {

namespace scan = platform::scan;

constexpr char Esc = '\x1b';
// A sequence longer than this is garbage; it is dropped rather than waited for.
constexpr size_t LongestSequence = 64;
// Control strings (replies of the terminal) longer than this are cut off.
constexpr size_t LongestControlString = 4096;

// The modifier keys held with an extended key, as the terminal reports them.
enum Modifier { None = 0, Shift = 1, Alt = 2, Ctrl = 4 };

// An extended key with its DOS scan codes: plain (and shifted, where DOS keeps the code),
// with Shift, with Ctrl and with Alt.
struct ExtendedKey {
  uint8_t Plain, Shifted, Control, Alternate;
};

constexpr ExtendedKey FunctionKeys[12] = {
    {scan::F1, 84, 94, 104},  {scan::F2, 85, 95, 105},  {scan::F3, 86, 96, 106},
    {scan::F4, 87, 97, 107},  {scan::F5, 88, 98, 108},  {scan::F6, 89, 99, 109},
    {scan::F7, 90, 100, 110}, {scan::F8, 91, 101, 111}, {scan::F9, 92, 102, 112},
    {scan::F10, 93, 103, 113}, {133, 135, 137, 139},     {134, 136, 138, 140},
};
constexpr ExtendedKey KeyHome{scan::Home, scan::Home, 119, 151};
constexpr ExtendedKey KeyUp{scan::Up, scan::Up, 141, 152};
constexpr ExtendedKey KeyPgUp{scan::PgUp, scan::PgUp, 132, 153};
constexpr ExtendedKey KeyLeft{scan::Left, scan::Left, 115, 155};
constexpr ExtendedKey KeyRight{scan::Right, scan::Right, 116, 157};
constexpr ExtendedKey KeyEnd{scan::End, scan::End, 117, 159};
constexpr ExtendedKey KeyDown{scan::Down, scan::Down, 145, 160};
constexpr ExtendedKey KeyPgDn{scan::PgDn, scan::PgDn, 118, 161};
constexpr ExtendedKey KeyIns{scan::Ins, scan::Ins, 146, 162};
constexpr ExtendedKey KeyDel{scan::Del, scan::Del, 147, 163};

// The scan code of an ordinary key, by the rows of a US keyboard.
constexpr std::array<uint8_t, 128> MakeScanTable() {
  std::array<uint8_t, 128> table{};
  struct Row {
    const char* Keys;
    uint8_t FirstScan;
  };
  constexpr Row rows[] = {
      {"1234567890-=", 2}, {"!@#$%^&*()_+", 2}, {"qwertyuiop[]", 16}, {"QWERTYUIOP{}", 16},
      {"asdfghjkl;'`", 30}, {"ASDFGHJKL:\"~", 30}, {"\\zxcvbnm,./", 43}, {"|ZXCVBNM<>?", 43},
  };
  for (const Row& row : rows) {
    for (int i = 0; row.Keys[i] != 0; ++i) {
      table[static_cast<uint8_t>(row.Keys[i])] = static_cast<uint8_t>(row.FirstScan + i);
    }
  }
  for (int c = 'a'; c <= 'z'; ++c) table[c - 'a' + 1] = table[c];  // Ctrl and a letter
  table[8] = 14;    // Backspace
  table[9] = 15;    // Tab
  table[13] = 28;   // Enter
  table[27] = 1;    // Esc
  table[' '] = 57;
  table[127] = 14;
  return table;
}
constexpr std::array<uint8_t, 128> ScanTable = MakeScanTable();

void PushKey(std::vector<InputEvent>& out, uint8_t ascii, uint8_t scanCode) {
  InputEvent event;
  event.Ascii = ascii;
  event.Scan = scanCode;
  out.push_back(event);
}

void PushExtended(std::vector<InputEvent>& out, const ExtendedKey& key, int modifiers) {
  uint8_t code = key.Plain;
  if (modifiers & Alt) {
    code = key.Alternate;
  } else if (modifiers & Ctrl) {
    code = key.Control;
  } else if (modifiers & Shift) {
    code = key.Shifted;
  }
  PushKey(out, 0, code);
}

// An ordinary character typed (code page 437 byte), as DOS delivers it.
void PushCharacter(std::vector<InputEvent>& out, uint8_t ascii) {
  switch (ascii) {
    case 0:
      return;  // Ctrl-Space: DOS has no ordinary key for it
    case 127:
    case 8:
      PushKey(out, 8, 14);
      return;
    case 10:
    case 13:
      PushKey(out, 13, 28);
      return;
    default:
      PushKey(out, ascii, ascii < 128 ? ScanTable[ascii] : 0);
  }
}

// Alt and a letter or digit: the extended key DOS reports for it. False for other keys.
bool PushAltKey(std::vector<InputEvent>& out, uint32_t character) {
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  if (character >= 'a' && character <= 'z') {
    PushKey(out, 0, ScanTable[character]);
    return true;
  }
  if (character >= '1' && character <= '9') {
    PushKey(out, 0, static_cast<uint8_t>(120 + (character - '1')));
    return true;
  }
  if (character == '0') {
    PushKey(out, 0, 129);
    return true;
  }
  return false;
}

// A Unicode character typed, with the modifiers of a kitty or modifyOtherKeys report.
void PushUnicode(std::vector<InputEvent>& out, uint32_t character, int modifiers) {
  if ((modifiers & Alt) && PushAltKey(out, character)) return;
  if ((modifiers & Ctrl) && character >= '@' && character <= '~' && character != '`') {
    PushCharacter(out, static_cast<uint8_t>(character & 0x1F));
    return;
  }
  const int byte = platform::UnicodeToCp437(static_cast<char32_t>(character));
  // The glyph of a control byte (an arrow, a ring) is a picture typed or pasted, never
  // Esc, Backspace, Tab or Enter: like characters without a code page 437 form, it is
  // dropped. The control characters themselves keep their keys.
  const bool controlGlyph = character >= 0x80 && (byte < 0x20 || byte == 0x7F);
  if (byte >= 0 && !controlGlyph) PushCharacter(out, static_cast<uint8_t>(byte));
}

// The numbers of a CSI sequence; sub-parameters after ':' are passed over.
struct CsiParameters {
  char Marker = 0;  // '<', '=', '>' or '?' of a private sequence
  std::vector<int> Values;
  int At(size_t i, int missing) const {
    return i < Values.size() && Values[i] >= 0 ? Values[i] : missing;
  }
};

CsiParameters ParseParameters(std::string_view text) {
  CsiParameters parameters;
  if (!text.empty() && text[0] >= '<' && text[0] <= '?') {
    parameters.Marker = text[0];
    text.remove_prefix(1);
  }
  if (text.empty()) return parameters;
  int value = -1;
  bool subParameter = false;
  for (char c : text) {
    if (c == ';') {
      parameters.Values.push_back(value);
      value = -1;
      subParameter = false;
    } else if (c == ':') {
      subParameter = true;
    } else if (c >= '0' && c <= '9' && !subParameter) {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 1000000) value = 1000000;
    }
  }
  parameters.Values.push_back(value);
  return parameters;
}

// The modifier bits of the "1;m" parameter (m = 1 + bits); 0 when absent.
int ModifiersOf(int parameter) {
  return parameter > 1 ? (parameter - 1) & (Shift | Alt | Ctrl) : None;
}

// The modifiers of a key ending in a letter: "1;5A", or "5A" in older terminals.
int ModifiersOfKey(const CsiParameters& p) {
  return ModifiersOf(p.Values.size() >= 2 ? p.At(1, 1) : p.At(0, 1));
}

// A mouse report: B is the button byte without its offset, X and Y as the terminal counts.
void PushMouse(KeyDecoder& decoder, std::vector<InputEvent>& out, int b, int x, int y,
               bool release) {
  constexpr int ButtonBits[3] = {1, 4, 2};  // terminal order left, middle, right
  const bool motion = (b & 32) != 0;
  const bool wheel = (b & 64) != 0;
  const int button = b & 3;
  if (wheel || b >= 128) {
    // Wheel and extra buttons only move the pointer.
  } else if (motion) {
    if (button == 3) decoder.MouseButtons = 0;  // moving with no button held
  } else if (button == 3) {
    decoder.MouseButtons = 0;  // X10 release: which button is not said
  } else if (release) {
    decoder.MouseButtons &= ~ButtonBits[button];
  } else {
    decoder.MouseButtons |= ButtonBits[button];
  }
  InputEvent event;
  event.What = InputEvent::Type::Mouse;
  event.X = x;
  event.Y = y;
  event.Buttons = decoder.MouseButtons;
  out.push_back(event);
}

// The "CSI n ~" keys.
void PushTildeKey(std::vector<InputEvent>& out, const CsiParameters& p) {
  const int n = p.At(0, 0);
  const int modifiers = ModifiersOf(p.At(1, 1));
  switch (n) {
    case 1: case 7: PushExtended(out, KeyHome, modifiers); return;
    case 2: PushExtended(out, KeyIns, modifiers); return;
    case 3: PushExtended(out, KeyDel, modifiers); return;
    case 4: case 8: PushExtended(out, KeyEnd, modifiers); return;
    case 5: PushExtended(out, KeyPgUp, modifiers); return;
    case 6: PushExtended(out, KeyPgDn, modifiers); return;
    case 11: case 12: case 13: case 14: case 15:
      PushExtended(out, FunctionKeys[n - 11], modifiers);
      return;
    case 17: case 18: case 19: case 20: case 21:
      PushExtended(out, FunctionKeys[n - 12], modifiers);
      return;
    case 23: case 24:
      PushExtended(out, FunctionKeys[n - 13], modifiers);
      return;
    case 27:  // xterm modifyOtherKeys: CSI 27 ; modifiers ; character ~
      if (p.At(2, -1) >= 0) PushUnicode(out, static_cast<uint32_t>(p.At(2, 0)), ModifiersOf(p.At(1, 1)));
      return;
    default:
      return;  // paste brackets and keys DOS never had
  }
}

// The kitty "CSI code ; modifiers u" form, including its keypad keys.
void PushKittyKey(std::vector<InputEvent>& out, const CsiParameters& p) {
  const int code = p.At(0, -1);
  const int modifiers = ModifiersOf(p.At(1, 1));
  if (code < 0) return;
  if (code >= 57399 && code <= 57408) {  // keypad digits
    PushCharacter(out, static_cast<uint8_t>('0' + (code - 57399)));
    return;
  }
  switch (code) {
    case 27: PushCharacter(out, 27); return;
    case 13: case 57414: PushCharacter(out, 13); return;
    case 9: PushCharacter(out, 9); return;
    case 127: case 8: PushCharacter(out, 8); return;
    case 57409: PushCharacter(out, '.'); return;
    case 57410: PushCharacter(out, '/'); return;
    case 57411: PushCharacter(out, '*'); return;
    case 57412: PushCharacter(out, '-'); return;
    case 57413: PushCharacter(out, '+'); return;
    case 57415: PushCharacter(out, '='); return;
    case 57417: PushExtended(out, KeyLeft, modifiers); return;
    case 57418: PushExtended(out, KeyRight, modifiers); return;
    case 57419: PushExtended(out, KeyUp, modifiers); return;
    case 57420: PushExtended(out, KeyDown, modifiers); return;
    case 57421: PushExtended(out, KeyPgUp, modifiers); return;
    case 57422: PushExtended(out, KeyPgDn, modifiers); return;
    case 57423: PushExtended(out, KeyHome, modifiers); return;
    case 57424: PushExtended(out, KeyEnd, modifiers); return;
    case 57425: PushExtended(out, KeyIns, modifiers); return;
    case 57426: PushExtended(out, KeyDel, modifiers); return;
    default:
      if (code >= 57344 && code <= 63743) return;  // modifier and media keys alone
      PushUnicode(out, static_cast<uint32_t>(code), modifiers);
  }
}

// Keys ending in a letter, after CSI or SS3 ("ESC [ 1 ; 5 A", "ESC O P").
bool PushLetterKey(std::vector<InputEvent>& out, char final, int modifiers) {
  switch (final) {
    case 'A': PushExtended(out, KeyUp, modifiers); return true;
    case 'B': PushExtended(out, KeyDown, modifiers); return true;
    case 'C': PushExtended(out, KeyRight, modifiers); return true;
    case 'D': PushExtended(out, KeyLeft, modifiers); return true;
    case 'H': PushExtended(out, KeyHome, modifiers); return true;
    case 'F': PushExtended(out, KeyEnd, modifiers); return true;
    case 'P': PushExtended(out, FunctionKeys[0], modifiers); return true;
    case 'Q': PushExtended(out, FunctionKeys[1], modifiers); return true;
    case 'R': PushExtended(out, FunctionKeys[2], modifiers); return true;
    case 'S': PushExtended(out, FunctionKeys[3], modifiers); return true;
    case 'Z': PushKey(out, 0, 15); return true;  // Shift-Tab
    default: return false;
  }
}

// The keypad in application mode ("ESC O p" is 0, "ESC O M" Enter).
bool PushKeypadKey(std::vector<InputEvent>& out, char final) {
  constexpr const ExtendedKey* controlArrows[4] = {&KeyUp, &KeyDown, &KeyRight, &KeyLeft};
  if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl and an arrow
    PushExtended(out, *controlArrows[final - 'a'], Ctrl);
    return true;
  }
  if (final >= 'p' && final <= 'y') {
    PushCharacter(out, static_cast<uint8_t>('0' + (final - 'p')));
    return true;
  }
  constexpr std::string_view finals = "MjkmnoX";
  constexpr std::string_view chars = "\r*+-./=";
  const size_t at = finals.find(final);
  if (at == std::string_view::npos) return false;
  PushCharacter(out, static_cast<uint8_t>(chars[at]));
  return true;
}

void PushReply(std::vector<InputEvent>& out, std::string_view sequence) {
  InputEvent event;
  event.What = InputEvent::Type::Reply;
  event.Reply = sequence;
  out.push_back(event);
}

// One complete CSI sequence (Body between "ESC [" and the final byte; Whole with both).
void DispatchCsi(KeyDecoder& decoder, std::vector<InputEvent>& out, std::string_view body,
                 char final, std::string_view whole) {
  const CsiParameters p = ParseParameters(body);
  if (p.Marker == '<') {
    if ((final == 'M' || final == 'm') && p.Values.size() >= 3) {
      PushMouse(decoder, out, p.At(0, 0), p.At(1, 1), p.At(2, 1), final == 'm');
    }
    return;
  }
  if (p.Marker != 0 || final == 't') {  // replies of the terminal to its queries
    PushReply(out, whole);
    return;
  }
  for (char c : body) {
    if (c < '0' || c > ';') {  // intermediate bytes: no key has them
      PushReply(out, whole);
      return;
    }
  }
  switch (final) {
    case '~':
      // Bracketed paste: the markers around pasted text are no keys.
      if (p.Values.size() == 1 && (p.At(0, 0) == 200 || p.At(0, 0) == 201)) {
        decoder.Pasting = p.At(0, 0) == 200;
        return;
      }
      PushTildeKey(out, p);
      return;
    case '^':  // rxvt: the "~" keys with Ctrl
      PushTildeKey(out, CsiParameters{0, {p.At(0, 0), 1 + Ctrl}});
      return;
    case 'u':
      PushKittyKey(out, p);
      return;
    case 'M':  // urxvt mouse: CSI b ; x ; y M with the X10 button offset
      if (p.Values.size() == 3) PushMouse(decoder, out, p.At(0, 32) - 32, p.At(1, 1), p.At(2, 1), false);
      return;
    case 'R':
      // "CSI row ; col R" answers a cursor query; only "CSI 1 ; m R" is F3 with modifiers.
      if (p.Values.size() >= 2 && p.At(0, 1) != 1) return;
      break;
    case 'h':  // st outside keypad-transmit mode: Insert as "set insert mode"
      if (p.Values.size() == 1 && p.At(0, 0) == 4) PushExtended(out, KeyIns, None);
      return;
    case 'P':  // st outside keypad-transmit mode: Delete as "delete character"; else F1
      if (p.Values.empty()) {
        PushExtended(out, KeyDel, None);
        return;
      }
      break;
    default:
      break;
  }
  PushLetterKey(out, final, ModifiersOfKey(p));
}

enum class Parse { Done, NeedMore };

// "ESC [" or "ESC O" and what follows, up to the final byte: a key, a mouse report or a
// reply of the terminal.
Parse DecodeCsiOrSs3(KeyDecoder& decoder, std::string_view in, std::vector<InputEvent>& out,
                     size_t& used) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(in[i]); };
  const char second = in[1];
  if (in.size() < 3) return Parse::NeedMore;
  if (second == '[' && in[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (in.size() < 4) return Parse::NeedMore;
    used = 4;
    if (in[3] >= 'A' && in[3] <= 'E') PushExtended(out, FunctionKeys[in[3] - 'A'], None);
    return Parse::Done;
  }
  if (second == '[' && in[2] == 'M') {  // X10 mouse: ESC [ M b x y, offset 32
    if (in.size() < 6) return Parse::NeedMore;
    used = 6;
    PushMouse(decoder, out, byte(3) - 32, byte(4) - 32, byte(5) - 32, false);
    return Parse::Done;
  }
  size_t i = 2;
  while (i < in.size() && byte(i) >= 0x20 && byte(i) <= 0x3F) ++i;
  if (i == in.size()) {
    if (in.size() > LongestSequence) {  // no key is this long: pass it over to its end
      used = in.size();
      decoder.Skip = KeyDecoder::Skipping::Csi;
      return Parse::Done;
    }
    return Parse::NeedMore;
  }
  if (byte(i) < 0x40 || byte(i) > 0x7E) {
    used = i;  // broken off by a control byte: drop what came so far
    return Parse::Done;
  }
  used = i + 1;
  if (i > LongestSequence) return Parse::Done;  // as when it came in pieces
  const std::string_view body(in.data() + 2, i - 2);
  if (second == '[') {
    DispatchCsi(decoder, out, body, in[i], in.substr(0, used));
  } else if (!PushKeypadKey(out, in[i])) {
    PushLetterKey(out, in[i], ModifiersOfKey(ParseParameters(body)));
  }
  return Parse::Done;
}

// A control string (ESC P, _, ], ^ or X): a reply to a query, up to its end. One longer
// than any reply is passed over, as it is when it comes in pieces.
Parse DecodeControlString(KeyDecoder& decoder, std::string_view in, std::vector<InputEvent>& out,
                          size_t& used) {
  for (size_t i = 2; i < in.size(); ++i) {
    const bool bell = in[i] == '\x07';
    if (bell || (in[i] == Esc && i + 1 < in.size() && in[i + 1] == '\\')) {
      used = bell ? i + 1 : i + 2;
      if (used <= LongestControlString) PushReply(out, in.substr(0, used));
      return Parse::Done;
    }
  }
  if (in.size() > LongestControlString) {
    // Keep the last byte: it may be the ESC that starts the closing "ESC backslash".
    used = in.size() - 1;
    decoder.Skip = KeyDecoder::Skipping::ControlString;
    return Parse::Done;
  }
  return Parse::NeedMore;
}

// What starts with ESC: a sequence, a control string, an Alt key or a lone Esc.
Parse DecodeEscape(KeyDecoder& decoder, std::string_view in, std::vector<InputEvent>& out,
                   size_t& used) {
  if (in.size() < 2) return Parse::NeedMore;
  const char second = in[1];
  if (second == '[' || second == 'O') return DecodeCsiOrSs3(decoder, in, out, used);
  if (second == 'P' || second == '_' || second == ']' || second == '^' || second == 'X')
    return DecodeControlString(decoder, in, out, used);
  // ESC with a letter or digit is Alt and that key; before anything else a lone Esc.
  if (PushAltKey(out, static_cast<uint8_t>(second))) {
    used = 2;
  } else {
    PushCharacter(out, 27);
  }
  return Parse::Done;
}

// A typed character: ASCII, UTF-8, or Latin-1 outside a UTF-8 locale.
Parse DecodeCharacter(const KeyDecoder& decoder, std::string_view in, std::vector<InputEvent>& out,
                      size_t& used) {
  const auto first = static_cast<uint8_t>(in[0]);
  if (first < 0x80) {
    PushCharacter(out, first);
    return Parse::Done;
  }
  if (!decoder.Utf8) {
    PushUnicode(out, first, None);  // Latin-1
    return Parse::Done;
  }
  size_t end = 0;
  char32_t character = 0;
  switch (platform::DecodeUtf8(in, end, character)) {
    case platform::Utf8Result::Incomplete: return Parse::NeedMore;
    case platform::Utf8Result::Invalid: return Parse::Done;  // the byte is dropped
    case platform::Utf8Result::Valid: break;
  }
  used = end;
  PushUnicode(out, character, None);
  return Parse::Done;
}

// Decodes the sequence at the start of In; Used is how much of it went into the event.
Parse DecodeOne(KeyDecoder& decoder, std::string_view in, std::vector<InputEvent>& out,
                size_t& used) {
  used = 1;
  if (in[0] == Esc) return DecodeEscape(decoder, in, out, used);
  return DecodeCharacter(decoder, in, out, used);
}

// The events from First on came inside a bracketed paste.
void MarkPasted(const KeyDecoder& decoder, std::vector<InputEvent>& out, size_t first) {
  if (!decoder.Pasting) return;
  for (size_t i = first; i < out.size(); ++i) out[i].Pasted = true;
}

}  // namespace

int EscapeDelayFromEnvironment(const char* value) {
  if (value == nullptr || *value == 0) return DefaultEscapeDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (*end != 0 || ms < 0) return DefaultEscapeDelayMs;
  return ms > 2000 ? 2000 : static_cast<int>(ms);
}

namespace {

// Passes over the rest of an overlong sequence from the start of In, up to and with its
// final byte; returns how many bytes it used, and leaves Skip set while the end is missing.
size_t SkipRest(KeyDecoder& decoder, std::string_view in) {
  using Skipping = KeyDecoder::Skipping;
  for (size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<uint8_t>(in[i]);
    if (decoder.Skip == Skipping::Csi) {
      if (b >= 0x20 && b <= 0x3F) continue;
      decoder.Skip = Skipping::Nothing;
      return b >= 0x40 && b <= 0x7E ? i + 1 : i;  // a control byte starts something new
    }
    if (b == 0x07) {
      decoder.Skip = Skipping::Nothing;
      return i + 1;
    }
    if (b == 0x1b) {
      if (i + 1 == in.size()) return i;  // the closing "ESC backslash" may be on its way
      if (in[i + 1] == '\\') {
        decoder.Skip = Skipping::Nothing;
        return i + 2;
      }
    }
  }
  return in.size();
}

}  // namespace

void DecodeBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<InputEvent>& out) {
  decoder.Pending.append(bytes);
  const std::string_view all = decoder.Pending;
  size_t start = 0;
  while (start < all.size()) {
    if (decoder.Skip != KeyDecoder::Skipping::Nothing) {
      const size_t used = SkipRest(decoder, all.substr(start));
      start += used;
      if (decoder.Skip != KeyDecoder::Skipping::Nothing) break;
      continue;
    }
    size_t used = 0;
    const size_t before = out.size();
    if (DecodeOne(decoder, all.substr(start), out, used) == Parse::NeedMore) break;
    start += used;
    MarkPasted(decoder, out, before);
  }
  decoder.Pending.erase(0, start);
}

int DecoderWaitMs(const KeyDecoder& decoder) {
  if (decoder.Skip != KeyDecoder::Skipping::Nothing) return SequenceDelayMs;
  if (decoder.Pending.empty()) return -1;
  if (decoder.Pending == "\x1b") return decoder.EscapeDelayMs;
  return SequenceDelayMs;
}

void DecodeTimeout(KeyDecoder& decoder, std::vector<InputEvent>& out) {
  // A sequence that stopped coming is over; what follows is typed anew.
  decoder.Skip = KeyDecoder::Skipping::Nothing;
  std::string pending;
  pending.swap(decoder.Pending);
  const size_t before = out.size();
  if (pending == "\x1b") {
    PushCharacter(out, 27);
  } else if (pending.size() == 2 && pending[0] == Esc) {
    // "ESC [" or "ESC O" that never went on: the person typed Esc and then the key.
    if (!PushAltKey(out, static_cast<uint8_t>(pending[1]))) {
      PushCharacter(out, 27);
      PushCharacter(out, static_cast<uint8_t>(pending[1]));
    }
  }
  MarkPasted(decoder, out, before);
}

uint8_t ScanCodeOfAscii(uint8_t ascii) { return ascii < 128 ? ScanTable[ascii] : 0; }

}  // namespace hosts
