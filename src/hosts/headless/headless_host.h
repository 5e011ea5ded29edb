// The headless host: keys come from a script, delivered as a patient person types them,
// and the screen is a snapshot of the 80x25 cells. Pauses take no time.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/host.h"

namespace hosts {

// One step of a script: a key (Ascii, or 0 with Scan for an extended key) or a mouse event.
struct ScriptEvent {
  enum class Type { Key, MouseMove, MouseButtons, MouseMotion } What = Type::Key;
  uint8_t Ascii = 0;
  uint8_t Scan = 0;
  int X = 0, Y = 0, Buttons = 0;  // mouse position, buttons, or motion in mickeys
  // Typed ahead: already in the buffer together with the step before it.
  bool Ahead = false;
};

// Thrown when the program waits for input and the script has nothing more.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses a script: one key a line (Esc, Enter, Backspace, Tab, Space, F1..F10, Up, Down,
// Left, Right, Home, End, PgUp, PgDn, Ins, Del, a single character, or "text:" and
// characters to type). A line starting with "ahead " holds a key that is typed together
// with the one before it. "mouse X Y", "press left|right|both", "release", "motion DX DY"
// drive the mouse. Empty lines and lines starting with "#" are passed over. The script is
// UTF-8; characters become code page 437 bytes. Throws std::invalid_argument with the
// line number for a line it cannot read.
std::vector<ScriptEvent> ParseKeyScript(const std::string& text);

class HeadlessHost : public platform::Host {
 public:
  HeadlessHost() = default;
  explicit HeadlessHost(std::vector<ScriptEvent> script);

  // Appends steps to the script (tests).
  void Add(const std::vector<ScriptEvent>& events);
  void AddKeys(const std::string& scriptText) { Add(ParseKeyScript(scriptText)); }
  // Puts keys into the buffer at once, as typed before the program looks.
  void TypeAhead(const std::string& scriptText);
  bool ScriptDone() const { return script_.empty(); }
  size_t StepsLeft() const { return script_.size(); }

  // A mouse for the mouse driver (off by default).
  void SetMouse(bool present) { mouse_ = present; }
  // Where Finish writes the final screen as UTF-8 text ("" writes nothing).
  void SetScreenFile(std::string path) { screenFile_ = std::move(path); }

  // The 80x25 cells now, and the screen as 25 lines of UTF-8 text.
  std::vector<platform::TextCell> Snapshot() const;
  static std::string ScreenText();
  unsigned SleptMilliseconds() const { return slept_; }

  void Present() override {}
  void PollInput() override;
  void WaitForInput(int timeoutMs) override;
  void Sleep(unsigned milliseconds) override { slept_ += milliseconds; }
  bool HasMouse() const override { return mouse_; }
  void GraphicsModeChanged(bool) override {}
  void Finish() override;

 private:
  void Deliver(const ScriptEvent& event);

  std::deque<ScriptEvent> script_;
  bool mouse_ = false;
  std::string screenFile_;
  unsigned slept_ = 0;
  int mouseX_ = 0, mouseY_ = 0, mouseButtons_ = 0;
  bool started_ = false;  // the first step has been delivered
};

}  // namespace hosts
