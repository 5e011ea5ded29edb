// Small pieces shared by the frame writers: tmux passthrough and the cursor moves.
#pragma once

#include <string>

namespace hosts {

// Graphics sequences for the outer terminal go through tmux's passthrough, every ESC doubled.
std::string Passthrough(const std::string& sequence, bool inTmux);
// Puts the cursor at the 0-based cell, for tmux and for the terminal outside it, whose
// cursor tmux places as it likes; pixel pictures are drawn at the cursor.
std::string PlaceCursorForPicture(int column, int row, bool inTmux);

}  // namespace hosts
