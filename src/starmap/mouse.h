// The star map's mouse: the driver calls through interrupt 33h (reset with the map's
// cursor, show, hide, buttons, position, range, motion) and the map's wait for the next
// key, click or motion.
#pragma once

#include <cstdint>

namespace starmap {

// State of the last button poll.
extern int16_t MouseX;
extern int16_t MouseY;
extern int16_t MouseButtons;  // bit 0 left, bit 1 right
extern bool MouseClicked;

// The map's arrow cursor: 16 words of screen mask (AND), then 16 of cursor mask (XOR).
extern const uint16_t MouseCursorShape[32];

void MouseInit(bool withPanel);
void MouseShow();
void MouseHide();
bool MouseButtonsUp();
bool MousePollClick();
void MouseCentre(bool withPanel);
void MouseSetRange(bool withPanel);

struct MouseMotion {
  int16_t H = 0;  // to the right
  int16_t V = 0;  // downward
};
MouseMotion MouseReadMotion();

// Waits for a key (LastKey/LastKeyExtended), a click (MouseClicked, LastKey blank) or, in
// free-mouse mode, motion (returned, LastKey blank). Returns the motion counts, (0,0) for
// a key or a click.
MouseMotion WaitMapEvent(bool freeMouse, bool withPanel);

}  // namespace starmap
