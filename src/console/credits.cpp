// The hidden credits screen: four pages drawn with the text effects, and the start-up of
// the effects-and-credits module that may show them.
#include "console/credits.h"

#include <string_view>

#include "platform/crt.h"
#include "platform/dos.h"
#include "toolkit/text_effects.h"
#include "toolkit/toolkit.h"

namespace console {

namespace {

using enum platform::Color;

// Every text of the credits is centred.
void Line(std::string_view text) { SweepLine(text, true); }

// Ends a page: the prompt on row 23 and the key that turns to the next page.
void WaitForPageKey() {
  SetColors(LightGreen, Black);
  platform::GotoXY(1, 23);
  Line("-> TASTE <-");
  WaitKey();
}

void ShowTitlePage() {
  Line("Ok, you asked for it!!!");
  Line("Press a key,  harharhar");
  platform::GotoXY(1, 23);
  Line("-> TASTE <-");
  WaitKey();
}

void ShowAuthorPage() {
  WipeScreen();
  Line("-=> STERNKAT <=-");
  SetColors(Yellow, Black);
  Line("Version 1");
  platform::WriteLn();
  SetColors(LightGreen, Black);
  Line("Programm von:");
  SetColors(Yellow, Black);
  Line("Das Sternkat-Team");
  Line("Am Kometenschweif 7");
  Line("12345 Sternhausen");
  platform::WriteLn();
  Line("team@sternkat.example");
  platform::WriteLn();
  SetColors(LightGreen, Black);
  Line("Dank an:");
  SetColors(Yellow, Black);
  Line("Fridolin Funkelstaub f\x81r das geduldige Testen");
  Line("Wilma Warpkern f\x81r die Sprungformel");
  Line("Kasimir Kometenkeks f\x81r die vielen Zugberichte");
  WaitForPageKey();
}

void ShowGreetingsPage() {
  WipeScreen();
  Line("Gr\x81sse an:");
  SetColors(Yellow, Black);
  Line("Gundula Glitzerbart");
  Line("Theobald Taschenlampe");
  Line("Ottilie Orbitalis");
  Line("die Spielergruppe \"Kaffeekannen-Konvoi\"");
  Line("die Spielergruppe \"Nebelwerfer Nord\"");
  Line("alle Spieler auf dem Spielrechner Asteroidenhof");
  Line("alle Spieler auf dem Spielrechner Kraterblick");
  Line("alle Spieler der Fraktion der Blauen Bohnen");
  Line("den Weltraum-Weihnachtsmann und seine Rentierflotte");
  Line(
      "alle, die dies tats\x84"
      "chlich lesen");
  Line("Bodo, der immer noch seinen Sprungantrieb sucht");
  Line("Hilde, diesmal ganz ohne Tippfehler");
  Line("Egon, der Kaffee war schon wieder kalt");
  Line("Frieda, die Karte ist nicht flach!");
  Line("Rudi, Rechnen war noch nie seine St\x84rke");
  Line("Lotte und Knut, danke f\x81r die Pizza");
  Line("Emil und die Post, die seine Z\x81ge so p\x81nktlich verliert");
  Line("Minna, Sterne z\x84hlen ist kein Sport");
  WaitForPageKey();
}

void ShowMusicPage() {
  WipeScreen();
  Line("geh\x94rte Musikgruppen w\x84hrend des Programmierens:");
  SetColors(Yellow, Black);
  Line("Die Lautlosen Lichtjahre");
  Line("Quasar Quartett");
  Line("Schwarzes Loch und die Ereignishorizonte");
  Line("Nebula Nachtschicht");
  Line("Die Kometenkekse");
  Line("Orbit ohne Ordnung");
  Line("Supernova Sonntagsorchester");
  platform::WriteLn();
  SetColors(LightGreen, Black);
  Line("I have one last thing to say:");
  SetColors(LightRed, Black);
  Line("...................................");
  Line("...................................");
  Line(".........LONG LIVE ORVIX!!.........");
  Line("...................................");
  Line("...................................");
  WaitForPageKey();
}

}  // namespace

void ShowCredits() {
  // Keys pressed while a page is drawn stay waiting: they cut the page's effects short
  // and are taken by its prompt.
  KeepTypeAhead = true;
  SetColors(LightGreen, Black);
  WipeScreen();
  ShowTitlePage();
  ShowAuthorPage();
  ShowGreetingsPage();
  ShowMusicPage();
  KeepTypeAhead = false;
}

void InitEffectsAndCredits() {
  SweepInWindow = false;
  if (platform::ParamStr(1) == "gribbelzon") ShowCredits();
}

}  // namespace console
