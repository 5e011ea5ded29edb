// The program: the module start-ups in their fixed order, the main sequence that picks the
// starting data, the browser, and the shutdown that saves the list.
#include "console/startup.h"

#include <exception>
#include <string>

#include "console/browser.h"
#include "console/credits.h"
#include "console/history_window.h"
#include "console/sort.h"
#include "exchange/exchange_file.h"
#include "exchange/scan_report.h"
#include "history/history.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/exit_codes.h"
#include "starmap/graphics_startup.h"
#include "store/data_file.h"
#include "store/object_list.h"
#include "toolkit/reference_point.h"
#include "toolkit/toolkit.h"

namespace console {

namespace {

using enum platform::Color;

// The module start-ups. The run-time, the text screen and the graphics kernel are ready
// before this runs; the utility, palette and report modules have nothing to do.
void InitModules() {
  starmap::RegisterGraphics();
  InitSortModule();
  InitEffectsAndCredits();
}

// The wipe question of "-k": true for J, false for N; other keys are ignored.
bool ConfirmWipe() {
  SetColors(LightRed, Black);
  platform::WriteLn("Achtung! Alle gespeicherten Daten gehen verloren");
  platform::WriteLn("Wollen Sie wirklich alle Sternkat-Daten l\x94schen (J/N)?");
  for (;;) {
    WaitKey();
    uint8_t key = UpCase(LastKey);
    if (key == 'J') return true;
    if (key == 'N') return false;
  }
}

// The red message bar with a failed save's reason and the question whether to try again
// (after space was freed, say). True for J, false for N, and false when no answer can be
// had (a script that has run out).
bool OfferSaveAgain(const platform::IoFailure& failure) {
  // The name as the file system spells it, in code page 437 where it is UTF-8.
  std::string name = failure.FileName, shown;
  if (platform::Utf8ToCp437(name, shown)) name = shown;
  const std::string lines[] = {
      "Der Katalog wurde nicht gespeichert (Fehler " + std::to_string(failure.Code) + " bei " +
          name.substr(0, 40) + "):",
      platform::IoFailureReason(failure),
      "Nochmal versuchen (J/N)? Bei N bleibt der alte Katalog.",
  };
  SetColors(White, LightRed);
  for (int row = 0; row < 3; ++row) {
    platform::GotoXY(1, static_cast<uint8_t>(11 + row));
    platform::ClrEol();
    platform::Write(lines[row].substr(0, platform::ScreenColumns - 1));
  }
  for (;;) {
    try {
      WaitKey();
    } catch (const std::exception&) {
      return false;
    }
    const uint8_t key = UpCase(LastKey);
    if (key == 'J') return true;
    if (key == 'N') return false;
  }
}

// The final save, offered again as long as it fails and the user wants it.
void SaveCatalogue() {
  for (;;) {
    try {
      store::SaveDataFile(store::ListHead);
      history::CatalogueSaved();
      return;
    } catch (const platform::IoFailure& failure) {
      if (!OfferSaveAgain(failure)) throw;
    }
  }
}

// SIGHUP and SIGTERM save as quitting does, without questions: no one may be there to
// answer them. A failing save ends with its error, the old catalogue whole.
void SaveOnRequest() {
  store::SaveDataFile(store::ListHead);
  history::CatalogueSaved();
}

void Shutdown() {
  SaveCatalogue();
  platform::SetEndHandler(nullptr);
  platform::ClrScr();
  SetColors(LightGreen, Red);
  platform::WriteLn("Bye bye!");
  SetColors(White, Black);
}
}  // namespace

void RunSternkat() {
  platform::TurnWriteSignalsIntoErrors();
  store::LockCatalogue();
  InitModules();

  KeepTypeAhead = true;
  RefX = RefY = RefZ = 0;
  RefObject = nullptr;
  // The next text written, the wipe warning for instance, starts in column 5.
  platform::Write("    ");
  store::CreateListHead();
  DisableBlink();

  const std::string mode = platform::ParamStr(1);
  if (mode == "-l") {
    history::CatalogueLoaded(history::Start::Replaced, true, true);
    ImportExchangeFileRecorded();
  } else if (mode == "-k") {
    if (!ConfirmWipe()) {
      platform::WriteLn("Programm abgebrochen");
      platform::Halt(platform::exitcode::Normal);
    }
    history::CatalogueLoaded(history::Start::Replaced, true, true);
  } else {
    const bool found = store::LoadDataFile(store::ListHead);
    // The history learns of a catalogue changed elsewhere before anything else happens.
    history::CatalogueLoaded(history::Start::Loaded, true, true);
    if (!found) ShowMessage("Sternkat-Datendatei nicht gefunden! Evtl. im falschen Verzeichnis");
  }
  platform::Window(1, 1, platform::ScreenColumns, platform::ScreenRows);
  platform::ClrScr();
  // A report is merged as it is read, so an end asked for meanwhile (SIGTERM while the
  // writer of a pipe is still busy) ends without a save: the catalogue stays as it was
  // before the import, never with a part of it.
  if (mode == "-a") {
    const std::string report = platform::ParamStr(2);
    history::RecordedImport(report.empty() ? history::StandardInputName : report,
                            history::FileKind::Report,
                            [&report] { exchange::ImportScanReport(report); });
  }
  // From here on the list is the session's: an end asked for from outside saves it.
  platform::SetEndHandler(SaveOnRequest);
  if (mode == "-a") WaitKey();

  BrowseObjects(store::ListHead);
  Shutdown();
  platform::Halt(platform::exitcode::Normal);
}

}  // namespace console
