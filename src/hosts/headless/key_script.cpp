// Reading key scripts: one key a line, as a person would type them.
#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

#include "hosts/headless/headless_host.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace hosts {

namespace {
// The event keeps its default type of Key, so only the two codes are set. An ordinary character
// passes no scan code, and an extended key passes 0 as Ascii.
ScriptEvent Key(uint8_t ascii, uint8_t scan = 0) {
  ScriptEvent e;
  e.Ascii = ascii;
  e.Scan = scan;
  return e;
}

const std::map<std::string, ScriptEvent>& NamedKeys() {
  namespace s = platform::scan;
  // Built once, on the first call, and then shared by reference. The lookup is case-sensitive:
  // "esc" is not found here and ends up rejected as an unknown key.
  static const std::map<std::string, ScriptEvent> keys = {
      {"Esc", Key(27)},         {"Enter", Key(13)},       {"Backspace", Key(8)},
      {"Tab", Key(9)},          {"Space", Key(' ')},      {"F1", Key(0, s::F1)},
      {"F2", Key(0, s::F2)},    {"F3", Key(0, s::F3)},    {"F4", Key(0, s::F4)},
      {"F5", Key(0, s::F5)},    {"F6", Key(0, s::F6)},    {"F7", Key(0, s::F7)},
      {"F8", Key(0, s::F8)},    {"F9", Key(0, s::F9)},    {"F10", Key(0, s::F10)},
      {"Up", Key(0, s::Up)},    {"Down", Key(0, s::Down)}, {"Left", Key(0, s::Left)},
      {"Right", Key(0, s::Right)}, {"Home", Key(0, s::Home)}, {"End", Key(0, s::End)},
      {"PgUp", Key(0, s::PgUp)}, {"PgDn", Key(0, s::PgDn)}, {"Ins", Key(0, s::Ins)},
      {"Del", Key(0, s::Del)},
  };
  return keys;
}

// The code page 437 bytes of UTF-8 text; a character without one is an error.
std::string Cp437Of(const std::string& utf8, int lineNumber) {
  std::string bytes;
  // Each character without a code page 437 form turns into one "?" more than the text has.
  if (!platform::Utf8ToCp437(utf8, bytes) ||
      std::count(bytes.begin(), bytes.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
    throw std::invalid_argument("Skriptzeile " + std::to_string(lineNumber) +
                                ": Zeichen ohne Code-Page-437-Form: " + utf8);
  return bytes;
}

// The result is a bit mask, left 1, right 2 and middle 4, so "both" is 1 + 2 = 3. A "press " line
// without a name arrives here empty and throws.
int ButtonsNamed(const std::string& name, int lineNumber) {
  if (name == "left") return 1;
  if (name == "right") return 2;
  if (name == "both") return 3;
  if (name == "middle") return 4;
  throw std::invalid_argument("Skriptzeile " + std::to_string(lineNumber) +
                              ": unbekannte Maustaste " + name);
}
}  // namespace

std::vector<ScriptEvent> ParseKeyScript(const std::string& text) {
  std::vector<ScriptEvent> events;
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // getline removes only the newline; with CRLF line ends "Enter\r" would otherwise match no key
    // name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped lines have already been counted, so error messages give the true line. A "#" key
    // therefore needs "text:#" or "ahead #".
    if (line.empty() || line[0] == '#') continue;
    bool ahead = false;
    // Taken off before the forms below are tried, so it combines with each of them. With nothing
    // after it, the line is empty and throws as an unknown key.
    if (line.rfind("ahead ", 0) == 0) {
      ahead = true;
      line = line.substr(6);
    }
    std::vector<ScriptEvent> step;
    // Tested before the key names, so "text:Esc" types three letters. A bare "text:" adds no step.
    if (line.rfind("text:", 0) == 0) {
      for (char c : Cp437Of(line.substr(5), lineNumber)) step.push_back(Key(static_cast<uint8_t>(c)));
    } else if (auto it = NamedKeys().find(line); it != NamedKeys().end()) {
      step.push_back(it->second);
    } else if (line.rfind("mouse ", 0) == 0 || line.rfind("motion ", 0) == 0 ||
               line.rfind("press ", 0) == 0 || line == "release") {
      std::istringstream words(line);
      std::string verb;
      words >> verb;
      ScriptEvent e;
      if (verb == "release") {
        // Buttons stays 0, which lets go of all buttons at once.
        e.What = ScriptEvent::Type::MouseButtons;
      } else if (verb == "press") {
        std::string which;
        words >> which;
        e.What = ScriptEvent::Type::MouseButtons;
        // This is the whole button state, not a change to it: "press right" after "press left"
        // leaves only the right one held.
        e.Buttons = ButtonsNamed(which, lineNumber);
      } else {
        e.What = verb == "mouse" ? ScriptEvent::Type::MouseMove : ScriptEvent::Type::MouseMotion;
        // Anything after the two numbers is ignored.
        if (!(words >> e.X >> e.Y))
          throw std::invalid_argument("Skriptzeile " + std::to_string(lineNumber) +
                                      ": zwei Zahlen erwartet: " + line);
      }
      step.push_back(e);
    } else {
      // The length is checked after conversion, because "ä" is two bytes in UTF-8 but one in code
      // page 437.
      std::string bytes = Cp437Of(line, lineNumber);
      if (bytes.size() != 1)
        throw std::invalid_argument("Skriptzeile " + std::to_string(lineNumber) +
                                    ": unbekannte Taste " + line);
      step.push_back(Key(static_cast<uint8_t>(bytes[0])));
    }
    // Characters of one "text:" line are typed one after another, each when the program
    // waits; "ahead" puts the whole line in the buffer with the step before it.
    for (auto& e : step) {
      e.Ahead = ahead;
      events.push_back(e);
    }
  }
  return events;
}

}  // namespace hosts
