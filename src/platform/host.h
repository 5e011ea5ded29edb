// The one seam between the virtual PC and a person: a host shows the text screen (or, while
// graphics are open, the picture) and feeds keys and mouse events in. The program never
// knows which host runs it.
#pragma once

#include <cstddef>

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
  // The program looked for a key and none was there, nor any left in the buffer: it has
  // done what the input so far asked for. A host may let a test know (the terminal host's
  // mark for the end-to-end tests).
  virtual void AwaitingInput() {}
  // A pause that animates: real time in a terminal, none in a scripted run.
  virtual void Sleep(unsigned milliseconds) = 0;
  // Whether a mouse (and so a mouse driver) is there.
  virtual bool HasMouse() const = 0;
  // Graphics were opened or closed.
  virtual void GraphicsModeChanged(bool graphicsOpen) = 0;
  // Reads the next block of standard input, for a text file opened without a name: up to
  // Size bytes into Buffer, their number, 0 at its end, -1 on a read error. A host whose
  // terminal is also standard input hands that terminal over for typing in its line mode
  // from the first read on, and takes it back when it gives the end or an error.
  virtual long ReadStandardInput(char* buffer, size_t size);
  // Standard input is left before its end (the file closed early): a terminal handed
  // over for typing is taken back.
  virtual void StandardInputDone() {}
  // The program ends: give the terminal back, leaving what the program left on its text
  // screen readable, or write the final screen where a scripted run asked for it.
  virtual void Finish() = 0;
};

// The host that runs the program; there is always one (a quiet headless host by default).
void InstallHost(Host* host);
Host& ActiveHost();

}  // namespace platform
