// The terminal's state shared by the terminal host and its signal handlers, and the
// handlers themselves: every signal that ends the program gives the terminal back first,
// SIGHUP and SIGTERM ask the program to save and end, Ctrl-Z gives the terminal back while
// stopped, and SIGCONT and SIGWINCH wake the host's loop.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace hosts {

// What the signal handlers need. They use only async-signal-safe calls (write, tcsetattr,
// sigaction, raise) on these plain globals.
extern int ttyFd;
extern int wakePipe[2];
extern termios savedTermios;
extern termios rawTermios;
extern volatile sig_atomic_t terminalTaken;   // raw mode and the alternate screen are on
extern volatile sig_atomic_t terminalWanted;  // the host runs: take the terminal back on SIGCONT
extern volatile sig_atomic_t mouseReporting;  // 0 off, 1 on, 2 on with pixel reports
// Keypad-transmit mode on and off (terminfo smkx, rmkx): with it, every terminal sends Ins,
// Del and the keypad in the forms the key decoder reads; empty without terminfo.
extern char keypadOn[64];
extern char keypadOff[64];

// Bytes through the wake pipe, from a handler to the main loop.
inline constexpr char WakeResized = 'W';
inline constexpr char WakeRedraw = 'R';
inline constexpr char WakeEnd = 'E';  // an end was asked for (platform::RequestEnd)

// Writes everything through WriteAll, waiting while the terminal is busy.
void WriteRaw(int fd, const char* data, size_t size);
void WriteRaw(std::string_view bytes);  // to the terminal
void Wake(char reason);

// Gives the terminal back: colours, cursor, main screen, no mouse, the modes it had.
// Unread input (late replies of the terminal among it) is thrown away.
void RestoreTerminal();
// Takes the terminal: raw keys, alternate screen, cleared; the mouse as it was.
void TakeTerminal();

void SetHandler(int signalNumber, void (*handler)(int), int flags);
void InstallSignalHandlers();
void RemoveSignalHandlers();
// The last resort when the program ends without Finish (exit from anywhere).
void RestoreAtExit();

}  // namespace hosts
