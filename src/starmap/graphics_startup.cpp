// Graphics start-up: the map's settings, the registration of the driver and font that
// are part of the program, and the critical error screen.
#include "starmap/graphics_startup.h"

#include "console/toolkit.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "starmap/map_view.h"

namespace starmap {

namespace {
// Registration of the built-in driver and font (being written): both always succeed.
int RegisterDriver() { return 0; }
int RegisterFont() { return 0; }

void ReportRegistration(int result) {
  if (result >= 0) {
    platform::WriteLn("OK");
    return;
  }
  console::SetColors(12, 0);
  platform::WriteLn("Kritischer Fehler");
  console::SetColors(15, 0);
  CriticalError();
}
}  // namespace

void RegisterGraphics() {
  FreeMouse = false;
  MapWithPanel = true;
  PcxBaseName = "noname";
  platform::Write("Registriere den EGAVGAdriver : ");
  ReportRegistration(RegisterDriver());
  platform::Write("Registriere den SmallFont : ");
  ReportRegistration(RegisterFont());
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
  platform::Halt(1);
}

void OpenGraphics() {}
void CloseGraphics() {}

}  // namespace starmap
