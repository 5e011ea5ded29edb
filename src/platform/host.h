// The one seam between the virtual PC and a person: a host shows the text screen (or, while
// graphics are open, the picture) and feeds keys and mouse events in. The program never
// knows which host runs it.
#pragma once

#include <string>

namespace platform {

class Host {
 public:
  virtual ~Host() = default;
  // Brings what the person sees up to date with the text buffer, or with the graphics
  // screen while graphics are open. Cheap when nothing changed.
  virtual void Present() = 0;
  // Delivers input that has already arrived (keys through PushKey, the mouse through the
  // mouse driver's host side), without waiting.
  virtual void PollInput() = 0;
  // Blocks until input has been delivered or the timeout has passed (negative: no limit).
  virtual void WaitForInput(int timeoutMs) = 0;
  // A pause that animates: real time in a terminal, none in a scripted run.
  virtual void Sleep(unsigned milliseconds) = 0;
  // Whether a mouse (and so a mouse driver) is there.
  virtual bool HasMouse() const = 0;
  // Graphics were opened or closed.
  virtual void GraphicsModeChanged(bool graphicsOpen) = 0;
  // Reads standard input to its end into Text, for a text file opened without a name;
  // false on a read error. Reads it as it is; a host whose terminal is also standard
  // input hands that terminal over for typing in its line mode while it reads.
  virtual bool ReadStandardInput(std::string& text);
  // The program ends: give the terminal back, leaving what the program left on its text
  // screen readable, or write the final screen where a scripted run asked for it.
  virtual void Finish() = 0;
};

// The host that runs the program; there is always one (a quiet headless host by default).
void InstallHost(Host* host);
Host& ActiveHost();

}  // namespace platform
