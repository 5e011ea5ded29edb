// The statistics window, the info screen and the help viewer.
#include "console/screens.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/program_dir.h"
#include "store/object_list.h"
#include "toolkit/program_texts.h"
#include "toolkit/text_effects.h"
#include "toolkit/toolkit.h"

namespace console {

namespace {

using enum platform::Color;

constexpr const char* HelpFileName = "sternkat.hel";
constexpr int HelpPages = 7;
// Rows 24 and 25 hold the key line and the version line.
constexpr int HelpLastTextRow = 23;

bool Contains(std::string_view line, std::string_view marker) {
  return line.find(marker) != std::string_view::npos;
}

// The help file to show: the one in the current folder, else the one beside the program,
// else the one installed with it in ../share/sternkat/ (relative to the program, so that
// an install moved elsewhere finds it too); "" when there is none. Only reading is
// needed, so a read-only help file counts as present.
std::string FindHelpFile() {
  std::string here = platform::FindOwnFile(HelpFileName);
  if (platform::FileReadable(here)) return here;
  std::string folder = platform::ProgramDirectory();
  if (folder.empty()) return {};
  if (folder != "/") folder += "/";
  for (const std::string& place : {folder, folder + "../share/sternkat/"}) {
    std::string candidate = platform::FindOwnFile(place + HelpFileName);
    if (platform::FileReadable(candidate)) return candidate;
  }
  return {};
}

// Every line of the help file, each cut to 255 characters. The file is opened, read to
// its end and closed again.
std::vector<std::string> ReadHelpLines(const std::string& name) {
  platform::DosFile file;
  platform::ResetText(file, name);
  std::vector<std::string> lines;
  while (!platform::Eof(file)) lines.push_back(platform::ReadLn(file));
  platform::Close(file);
  return lines;
}

// Index of the first line of the given page: the line after the page's "[START]" line.
// Counts how many "[START]" lines the file holds when it has fewer than Page.
size_t FindPageStart(const std::vector<std::string>& lines, int page, int& startsMet) {
  startsMet = 0;
  size_t i = 0;
  while (startsMet < page && i < lines.size()) {
    if (Contains(lines[i], "[START]")) ++startsMet;
    ++i;
  }
  return i;
}

// Writes one help line: the text before its first ":" in yellow, the rest in the line's
// colour. The line is cut so that it never runs below the text rows and scrolls the page.
void WriteHelpLine(const std::string& line) {
  int row = platform::WhereY();
  size_t room = static_cast<size_t>(HelpLastTextRow - row + 1) * platform::ScreenColumns;
  std::string shown = line.substr(0, std::min(line.size(), room));
  platform::Write(shown);
  size_t colon = shown.find(':');
  if (colon != std::string::npos) {
    // A line longer than the row wraps; the cursor goes back to its end afterwards.
    int endX = platform::WhereX(), endY = platform::WhereY();
    platform::GotoXY(1, row);
    SetColors(Yellow, Black);
    platform::Write(std::string_view(shown).substr(0, colon));
    platform::GotoXY(endX, endY);
  }
  platform::WriteLn();
}

// Shows the lines of one page: the title in light red, the rest in light green, up to the
// next "[STOP]" line or the end of the file.
void ShowHelpPage(const std::vector<std::string>& lines, size_t first) {
  SetColors(LightRed, Black);
  for (size_t i = first; i < lines.size(); ++i) {
    // The first line is always shown, even when it holds "[STOP]" itself.
    if (i > first && Contains(lines[i], "[STOP]")) break;
    if (platform::WhereY() > HelpLastTextRow) break;
    WriteHelpLine(lines[i]);
    SetColors(LightGreen, Black);
  }
}

void ShowHelpKeyLine() {
  platform::GotoXY(1, 24);
  SetColors(Yellow, Black);
  platform::Write("Cursor links: ");
  SetColors(LightGreen, Black);
  platform::Write("Seite vor  ");
  SetColors(Yellow, Black);
  platform::Write("Cursor rechts: ");
  SetColors(LightGreen, Black);
  platform::Write(
      "Seite zur\x81"
      "ck  ");
  SetColors(Yellow, Black);
  platform::Write("ESC-Taste: ");
  SetColors(LightGreen, Black);
  platform::Write("Hilfe verlassen");
  platform::GotoXY(1, 25);
  SetColors(LightRed, White);
  platform::ClrEol();
  platform::Write(VersionLine());
}

}  // namespace

std::string VersionLine() {
  return std::string("Sternkat Version ") + RealToStr(ProgramVersion, 1, 3) + " vom " +
         ProgramDate + "     Programm von " + ProgramAuthor;
}

void ShowStatistics() {
  int32_t counts[store::KindCount] = {};
  for (const store::SpaceObject* p = store::ListHead; p; p = p->Next) {
    // A kind outside the table (a damaged record) has no line to be counted in.
    if (p->Kind < store::KindCount) ++counts[p->Kind];
  }
  platform::Window(15, 5, 65, 20);
  SetColors(White, Green);
  platform::ClrScr();
  platform::WriteLn("Zaehlung der Systeme");
  platform::WriteLn(RepeatStr("-", 20));
  platform::WriteLn();
  for (int kind = 0; kind < store::KindCount; ++kind) {
    platform::Write(IntToStr(counts[kind]));
    platform::GotoXY(7, platform::WhereY());
    platform::WriteLn(std::string("* (") + store::KindCodes[kind] + ") " + store::KindNames[kind]);
  }
  platform::Window(1, 1, platform::ScreenColumns, platform::ScreenRows);
  WaitKey();
}

void ShowInfo() {
  SetColors(LightGreen, Black);
  platform::ClrScr();
  platform::WriteLn(VersionLine());
  platform::WriteLn();
  // Free memory can exceed what 32 bits hold, so the figures are written in full width.
  platform::WriteLn("Gr\x94\xE1ter freier Speicherblock : " + std::to_string(platform::MaxAvail()));
  platform::WriteLn("Gesamter freier Speicher     : " + std::to_string(platform::MemAvail()));
  platform::WriteLn();
  platform::WriteLn("Dieses Programm ist ein Hilfsprogramm zur Verwaltung und Darstellung");
  platform::WriteLn("von Sternendaten der Simulation Orvanis (Orvix).");
  platform::WriteLn();
  SetColors(Yellow, Black);
  platform::WriteLn(std::string("Orvanis ist eine SF-Weltraumsimulation von ") + GameAuthor + ".");
  platform::WriteLn();
  SetColors(LightRed, Black);
  platform::WriteLn(std::string("Sternkat wurde von ") + ProgramAuthor +
                    " geschrieben. Der EGA/VGA-Grafiktreiber");
  platform::WriteLn("und der kleine Vektorzeichensatz (SmallFont) sind im Programm enthalten,");
  platform::WriteLn("es werden also keine weiteren Dateien daf\x81r ben\x94tigt. Sternkat ist");
  platform::WriteLn("Freeware und darf beliebig kopiert und weitergegeben werden, eine Nutzung");
  platform::WriteLn("zu kommerziellen Zwecken ist jedoch nicht gestattet.");
  platform::WriteLn();
  SetColors(LightGreen, Black);
  platform::WriteLn(
      "Wenn Ihnen das Programm gef\x84llt und/oder Sie Verbesserungsvorschl\x84ge haben");
  platform::WriteLn("schreiben Sie bitte eine E-Mail an team@sternkat.example");
  platform::WriteLn();
  platform::WriteLn("Infos zu Orvanis finden Sie im Internet bei:");
  platform::WriteLn("https://orvanis.example/info");
  WaitKey();
  if (platform::ParamStr(1) == "fx") {
    WipeScreen();
  } else {
    platform::ClrScr();
  }
}

void ShowHelp() {
  std::string name = FindHelpFile();
  if (name.empty()) {
    ShowMessage("Hilfedatei nicht gefunden!");
    return;
  }
  int page = 1;
  do {
    SetColors(LightGreen, Black);
    platform::ClrScr();
    std::vector<std::string> lines = ReadHelpLines(name);
    int startsMet = 0;
    size_t first = FindPageStart(lines, page, startsMet);
    if (startsMet < page) {
      // A file with fewer pages: turning on past its last page stays on that page.
      page = std::max(1, startsMet);
      first = FindPageStart(lines, page, startsMet);
    }
    if (startsMet == page) ShowHelpPage(lines, first);
    ShowHelpKeyLine();
    WaitKey();
    if (LastKeyExtended && LastKey == platform::scan::Left) page = std::max(1, page - 1);
    if (LastKeyExtended && LastKey == platform::scan::Right) page = std::min(HelpPages, page + 1);
  } while (LastKeyExtended || LastKey != platform::ascii::Esc);
}

}  // namespace console
