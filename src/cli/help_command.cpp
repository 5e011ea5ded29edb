// --help and --version: the usage text and the version line.
#include <string>

#include "cli/commands.h"
#include "toolkit/program_texts.h"
#include "toolkit/toolkit.h"

namespace cli {

// Returns the whole help as one string: the literals stand side by side without commas and the
// compiler joins them, so each line has to bring its own \n. Blanks at the start of a continued
// line keep it under the right-hand column. The limits and defaults named here are repeated from
// the commands and have to change with them: ViewOf takes --bereich from 100 up, RunMapPicture
// takes --skalierung from 1 to 8, and RunList measures from 0/0/0 without --bezug. Umlauts take
// two bytes in UTF-8, so align the columns by characters, not bytes.
std::string UsageText() {
  return "Aufruf: sternkat [MODUS]\n"
         "       sternkat BEFEHL [OPTIONEN] [DATEIEN]\n"
         "\n"
         "Modi (ein Bildschirm von 80x25 Zeichen im Terminal):\n"
         "  (keiner)            lädt Sternkat.dat aus dem aktuellen Ordner\n"
         "  -l                  baut den Katalog aus der Austauschdatei sternkat.exp auf\n"
         "  -k                  beginnt nach einer Rückfrage mit einem leeren Katalog\n"
         "  -a [DATEI]          lädt den Katalog und liest den Zugbericht DATEI ein\n"
         "                      (ohne DATEI von der Standardeingabe)\n"
         "  fx                  Info und Sprungrechner enden mit einem Wischeffekt\n"
         "  -qz                 großes U im Katalog setzt den Namen eines Planetensystems\n"
         "                      auf \"noch kein Name\" zurück\n"
         "\n"
         "Befehle (ohne Terminal, Ausgabe auf der Standardausgabe):\n"
         "  --help              diese Übersicht\n"
         "  --version           die Version\n"
         "  --import DATEI...   Zugberichte und Austauschdateien der Reihe nach\n"
         "                      einlesen und den Katalog einmal speichern; je Datei eine\n"
         "                      Zeile mit neuen, verfeinerten und unveränderten Objekten\n"
         "      --bericht       jede DATEI ist ein Zugbericht\n"
         "      --austausch     jede DATEI ist eine Austauschdatei\n"
         "      --probe         nur zählen, nichts speichern\n"
         "      --kodierung K   die Dateien sind in K gespeichert: cp437, utf8 oder\n"
         "                      latin1 (sonst an ihren Bytes erkannt)\n"
         "  --export FORMAT [DATEI]\n"
         "                      den Katalog ausgeben: exp (wie E), csv oder json\n"
         "      --bezug X,Y,Z   csv und json mit der Entfernung von diesem Punkt\n"
         "  --karte DATEI       die Sternenkarte als Bild: .pcx (wie S), .png oder .svg\n"
         "      --mitte X,Y,Z   Mitte der Karte (sonst der Bezugspunkt 0,0,0)\n"
         "      --bereich D     halbe Breite dX = dZ (mindestens 100, sonst 1500)\n"
         "      --breit         breite Karte ohne Seitenleiste\n"
         "      --namen         Namen und Anzahlen der Planetensysteme zeigen\n"
         "      --arten PS,BH,… nur diese Arten zeigen\n"
         "      --skalierung N  .png: jedes Bildpixel als Block von NxN (1 bis 8)\n"
         "  --liste             die Objekttabelle als Text: Nr, Art, X, Y, Z, Planeten,\n"
         "                      Monde, Sterne, Name, Entfernung\n"
         "      --arten PS,BH,… nur diese Arten\n"
         "      --sortiert      in der Reihenfolge, die F7 beim Start gibt\n"
         "      --bezug X,Y,Z   Entfernung von diesem Punkt (sonst 0,0,0)\n"
         "\n"
         "Für alle Befehle außer --help und --version:\n"
         "  --katalog DATEI     diesen Katalog statt Sternkat.dat verwenden\n"
         "\n"
         "Rückgabewerte: 0 in Ordnung, 64 falscher Aufruf, 75 Katalog von einem anderen\n"
         "Sternkat belegt, 100 Katalog beschädigt oder Lesefehler, sonst die Nummer des\n"
         "Ein-/Ausgabefehlers (2 Datei nicht gefunden, 5 Zugriff verweigert,\n"
         "101 Schreibfehler).\n"
         "Mehr in »man 6 sternkat« und mit F1 im Programm.\n";
}

// The line ends with its own line feed, so it can go out as it is. Number, date and name come from
// the console constants; a new release changes them there and nothing here. RealToStr has to give
// a string and not a char pointer, because the first + joins it to a literal, and C++ cannot add
// two pointers; everything after that is appended to the string this makes.
std::string VersionText() {
  return "Sternkat " + console::RealToStr(console::ProgramVersion, 1, 3) + " vom " +
         console::ProgramDate + ", Programm von " + console::ProgramAuthor + "\n";
}

}  // namespace cli
