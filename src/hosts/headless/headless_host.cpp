// The headless host: a patient typist that presses the next key of its script only when
// the program waits and nothing is pending.
#include "hosts/headless/headless_host.h"

#include <fstream>

#include "platform/crt.h"
#include "platform/graphics_view.h"
#include "platform/keyboard.h"

namespace hosts {

HeadlessHost::HeadlessHost(std::vector<ScriptEvent> script)
    : script_(script.begin(), script.end()) {}

void HeadlessHost::Add(const std::vector<ScriptEvent>& events) {
  script_.insert(script_.end(), events.begin(), events.end());
}

void HeadlessHost::TypeAhead(const std::string& scriptText) {
  for (const auto& e : ParseKeyScript(scriptText)) Deliver(e);
}

void HeadlessHost::Deliver(const ScriptEvent& e) {
  switch (e.What) {
    case ScriptEvent::Type::Key:
      platform::PushKey(e.Ascii, e.Scan);
      break;
    case ScriptEvent::Type::MouseMove:
      mouseX_ = e.X;
      mouseY_ = e.Y;
      platform::MouseHostInput(mouseX_, mouseY_, mouseButtons_);
      break;
    case ScriptEvent::Type::MouseButtons:
      mouseButtons_ = e.Buttons;
      platform::MouseHostInput(mouseX_, mouseY_, mouseButtons_);
      break;
    case ScriptEvent::Type::MouseMotion:
      platform::MouseHostMotion(e.X, e.Y);
      break;
  }
}

// Keys typed ahead at the very start are in the buffer before the program first looks.
void HeadlessHost::PollInput() {
  if (started_) return;
  started_ = true;
  while (!script_.empty() && script_.front().Ahead) {
    Deliver(script_.front());
    script_.pop_front();
  }
}

void HeadlessHost::WaitForInput(int) {
  PollInput();
  // A wait while keys are pending is a wait for something else (a mouse button coming
  // up): the next step comes all the same, and with none left the run ends, never spins.
  if (script_.empty())
    throw ScriptExhausted("Das Skript ist zu Ende, aber das Programm wartet auf eine Eingabe.");
  Deliver(script_.front());
  script_.pop_front();
  // Keys typed ahead arrive together with the step before them.
  while (!script_.empty() && script_.front().Ahead) {
    Deliver(script_.front());
    script_.pop_front();
  }
}

std::vector<platform::TextCell> HeadlessHost::Snapshot() const {
  const platform::TextCell* cells = platform::TextBuffer();
  return {cells, cells + platform::ScreenColumns * platform::ScreenRows};
}

std::string HeadlessHost::ScreenText() {
  std::string text;
  for (int row = 1; row <= platform::ScreenRows; ++row) {
    std::string line = platform::RowAsUtf8(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

void HeadlessHost::Finish() {
  if (screenFile_.empty()) return;
  std::ofstream out(screenFile_, std::ios::binary | std::ios::trunc);
  out << ScreenText();
}

}  // namespace hosts
