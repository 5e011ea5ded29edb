// The names that the program's screens show: its author, the game's author, its version.
#pragma once

namespace console {

// Written after "von " in the intro and after "Programm von " in the version line.
inline constexpr const char* ProgramAuthor = "dem Sternkat-Team";
// Written after "die SF-Weltraumsimulation von " in the intro.
inline constexpr const char* GameAuthor = "der Orvanis-Spielleitung";
inline constexpr double ProgramVersion = 1.0;
inline constexpr const char* ProgramDate = "29.Aug 1997";

}  // namespace console
