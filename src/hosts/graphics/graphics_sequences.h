// Small pieces shared by the frame writers: tmux passthrough and the cursor moves.
#pragma once

#include <string>

namespace hosts {

// Graphics sequences for the outer terminal go through tmux's passthrough, every ESC doubled.
std::string Passthrough(const std::string& sequence, bool inTmux);
// Sequence drawn at the 0-based cell: pixel pictures are drawn at the cursor. Inside tmux
// the move goes inside the same passthrough as the picture, since tmux puts the outer
// terminal's cursor back home after every passthrough; tmux is told the move too.
std::string AtCell(int column, int row, const std::string& sequence, bool inTmux);

}  // namespace hosts
