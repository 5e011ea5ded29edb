// The program: the module start-ups in their fixed order, the main sequence that picks the
// starting data, the browser, and the shutdown that saves the list.
#include "console/startup.h"

#include "console/browser.h"
#include "console/credits.h"
#include "console/reference_point.h"
#include "console/sort.h"
#include "console/toolkit.h"
#include "exchange/exchange_file.h"
#include "exchange/scan_report.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "starmap/graphics_startup.h"
#include "store/data_file.h"
#include "store/object_list.h"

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

void Shutdown() {
  store::SaveDataFile(store::ListHead);
  store::FreeList();
  platform::ClrScr();
  SetColors(LightGreen, Red);
  platform::WriteLn("Bye bye!");
  SetColors(White, Black);
}
}  // namespace

void RunSternkat() {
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
    exchange::ImportExchangeFile();
  } else if (mode == "-k") {
    if (!ConfirmWipe()) {
      platform::WriteLn("Programm abgebrochen");
      platform::Halt(0);
    }
  } else {
    store::LoadDataFile(store::ListHead);
  }

  platform::Window(1, 1, platform::ScreenColumns, platform::ScreenRows);
  platform::ClrScr();
  if (mode == "-a") {
    exchange::ImportScanReport(platform::ParamStr(2));
    WaitKey();
  }

  BrowseObjects(store::ListHead);
  Shutdown();
  platform::Halt(0);
}

}  // namespace console
