// Graphics start-up: the map's settings, the registration of the driver and font that
// are part of the program, and the critical error screen.
#include "starmap/graphics_startup.h"

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/exit_codes.h"
#include "platform/graph.h"
#include "starmap/map_view.h"
#include "starmap/mouse.h"
#include "toolkit/toolkit.h"

namespace starmap {

const void* LinkedDriver = &platform::EgaVgaDriverBlock;
const void* LinkedFont = &platform::SmallFontBlock;

namespace {

using enum platform::Color;

// Where the library would look for driver files; both are registered, so nothing is read.
constexpr const char* DriverPath = "";

void ReportRegistration(int result) {
  if (result >= 0) {
    platform::WriteLn("OK");
    return;
  }
  console::SetColors(LightRed, Black);
  platform::WriteLn("Kritischer Fehler");
  console::SetColors(White, Black);
  CriticalError();
}
}  // namespace

void RegisterGraphics() {
  FreeMouse = false;
  MapWithPanel = true;
  PcxBaseName = "noname";
  platform::Write("Registriere den EGAVGAdriver : ");
  ReportRegistration(platform::RegisterGraphDriver(LinkedDriver));
  platform::Write("Registriere den SmallFont : ");
  ReportRegistration(platform::RegisterGraphFont(LinkedFont));
  platform::WriteLn();
  platform::WriteLn("Programm bereit!");
  platform::WriteLn();
  platform::WriteLn("Viel Spa\xE1!");
}

void CriticalError() {
  platform::WriteLn();
  platform::WriteLn("Es ist ein kritischer Fehler aufgetreten");
  platform::WriteLn("Das Programm wurde beendet!");
  platform::WriteLn();
  platform::WriteLn("Sollte der Fehler weiterhin auftauchen, schreiben Sie");
  platform::WriteLn("Bitte an:");
  platform::WriteLn("Das Sternkat-Team");
  platform::WriteLn("Sternwartenweg 7");
  platform::WriteLn("12345 Orvanisstadt");
  platform::WriteLn();
  platform::WriteLn("oder senden Sie eine E-Mail an:");
  platform::WriteLn("team@sternkat.example    (g\x81ltig bis Ende 1997)");
  platform::Halt(platform::exitcode::NoTerminalOrGraphics);
}

void OpenGraphics() {
  int driver = platform::DetectDriver, mode = 0;
  // Whether the mode could be opened is not checked: drawing without it changes nothing.
  platform::InitGraph(driver, mode, DriverPath);
  platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 4);
  MouseInit(MapWithPanel);
}

void CloseGraphics() { platform::CloseGraph(); }

}  // namespace starmap
