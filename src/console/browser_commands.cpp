// The command set of the object browser: insert, modify and delete with their dialogs in
// the legend rows, the reference point, the kind filter, the nearest object, and the keys
// that open the program's other screens.
#include "console/browser_commands.h"

#include <string>

#include "console/browser.h"
#include "console/credits.h"
#include "console/entry_form.h"
#include "console/history_window.h"
#include "console/screens.h"
#include "console/sort.h"
#include "exchange/exchange_file.h"
#include "navigation/jump_calculator.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "starmap/map_view.h"
#include "store/object_list.h"
#include "toolkit/field_editor.h"
#include "toolkit/reference_point.h"
#include "toolkit/toolkit.h"

namespace console {

namespace {

using enum platform::Color;

// Values left in LastKey so that the browser does not take a sub-screen's Esc as a wish
// to quit.
constexpr uint8_t KeySpace = ' ';
constexpr uint8_t KeyAfterScreen = '>';

void SetLastKey(uint8_t key) {
  LastKey = key;
  LastKeyExtended = false;
}

// The kind menu of Ins and C, then the entry form; 9 cancels.
void KindMenuAndForm(bool isNew) {
  SetColors(Black, LightGreen);
  ClearRow(23);
  platform::Write(isNew ? "neues Objekt einfuegen" : "Objekt aendern");
  SetColors(Yellow, Black);
  ClearRow(24);
  platform::Write("0:Planetensystem 2:Black_Hole 4:Neutronenstern  6:unbek.Masse 8:Mega_Blck_Hole");
  ClearRow(25);
  platform::Write("1:Sternensystem  3:Super_Nova 5:Gas-/Staubwolke 7:unbek.Stern ");
  SetColors(LightRed, Black);
  platform::Write("9:Abbruch");
  do {
    WaitKey();
  } while (LastKeyExtended || LastKey < '0' || LastKey > '9');
  if (LastKey != '9') {
    EditObject(static_cast<store::ObjectKind>(LastKey - '0'), CurrentObject, isNew);
  }
  SetLastKey(KeySpace);
  DrawHeaderAndLegend();
}

void DeleteWithConfirmation() {
  SetColors(LightRed, Black);
  ClearRow(23);
  platform::Write("Objekt wirklich loeschen? (J/N)");
  ClearRow(24);
  ClearRow(25);
  do {
    WaitKey();
  } while (LastKeyExtended || (UpCase(LastKey) != 'J' && UpCase(LastKey) != 'N'));
  if (UpCase(LastKey) == 'J') {
    // The reference point stays, but no later object may be coloured as the reference
    // because it happens to take the deleted node's place in memory.
    if (CurrentObject == RefObject && CurrentObject->Prev != nullptr) RefObject = nullptr;
    store::DeleteObject(CurrentObject);
    // The new current object may be hidden: the first visible one from it onwards, else
    // the nearest visible one before it, else the head.
    store::SpaceObject* p = CurrentObject;
    while (p != nullptr && !store::IsKindVisible(p->Kind)) p = p->Next;
    if (p == nullptr) {
      // DeleteObject leaves CurrentObject on a neighbour of the deleted node, never null.
      p = CurrentObject->Prev;  // NOLINT(clang-analyzer-core.NullDereference)
      while (p != nullptr && !store::IsKindVisible(p->Kind)) p = p->Prev;
      if (p == nullptr) p = store::ListHead;
    }
    CurrentObject = p;
  }
  DrawHeaderAndLegend();
}

// The first node in list order, hidden kinds included, at the smallest distance.
void GoToNearest() {
  double best = 1e20;
  CurrentObject = store::ListHead;
  for (store::SpaceObject* p = store::ListHead; p != nullptr; p = p->Next) {
    const double distance = DistanceToReference(*p);
    if (distance < best) {
      best = distance;
      CurrentObject = p;
    }
  }
}

void SetReferenceToCurrent() {
  RefObject = CurrentObject;
  RefX = CurrentObject->X;
  RefY = CurrentObject->Y;
  RefZ = CurrentObject->Z;
  DrawHeaderAndLegend();
}

// Edits one reference coordinate in place in its legend row; no row stays marked as
// the reference, even if the same value is typed.
void EditReferenceCoordinate(int32_t& coordinate, int row) {
  RefObject = nullptr;
  platform::GotoXY(6, row);
  EditLong(coordinate, 8);
  DrawHeaderAndLegend();
}

// Toggles the kind that the digit key stands for, in the order of the digit keys.
void ToggleKind(uint8_t digit) {
  const store::ObjectKind kind = store::KindKeyOrder[digit - 1];
  store::KindVisible[kind] = !store::KindVisible[kind];
  DrawHeaderAndLegend();
}

// Gives a planetary system back the name of an unnamed one, so the next turn report
// that names it fills it in. Only with the first argument "-qz".
void ResetName() {
  if (CurrentObject->Kind == store::KindPS && platform::ParamStr(1) == "-qz") {
    CurrentObject->Name = "noch kein Name";
  }
}

// The word prompt in the top left corner, without a label; the right word opens the
// credits.
void WordPrompt() {
  platform::GotoXY(1, 1);
  if (EditText(6) == "Quibor") ShowCredits();
  DrawHeaderAndLegend();
}

void HandleExtendedKey(uint8_t scanCode) {
  namespace scan = platform::scan;
  switch (scanCode) {
    case scan::Ins:
      KindMenuAndForm(true);
      break;
    case scan::Del:
      DeleteWithConfirmation();
      break;
    case scan::F1:
      ShowHelp();
      DrawHeaderAndLegend();
      SetLastKey(KeyAfterScreen);
      break;
    case scan::F2:
      SetReferenceToCurrent();
      break;
    case scan::F3:
      navigation::CalculateJumps(*CurrentObject);
      DrawHeaderAndLegend();
      SetLastKey(KeyAfterScreen);
      break;
    case scan::F4:
      starmap::ShowStarMap(store::ListHead);
      DrawHeaderAndLegend();
      SetLastKey(KeyAfterScreen);
      break;
    case scan::F5:
      GoToNearest();
      break;
    case scan::F6:
      SortMenu();
      DrawHeaderAndLegend();
      break;
    case scan::F7:
      SortObjects(store::ListHead, RefX, RefY, RefZ);
      DrawHeaderAndLegend();
      break;
    case scan::F10:
      ShowInfo();
      DrawHeaderAndLegend();
      SetLastKey(KeyAfterScreen);
      break;
    default:
      break;
  }
}

}  // namespace

void HandleBrowserCommand() {
  if (LastKeyExtended) {
    HandleExtendedKey(LastKey);
    return;
  }
  // U, W and T are taken in capitals only.
  switch (LastKey) {
    case 'U':
      ResetName();
      return;
    case 'W':
      KeepTypeAhead = true;
      return;
    case 'T':
      WordPrompt();
      return;
    default:
      break;
  }
  const uint8_t key = UpCase(LastKey);
  if (key >= '1' && key <= '9') {
    ToggleKind(static_cast<uint8_t>(key - '0'));
    return;
  }
  switch (key) {
    case 'C':
      KindMenuAndForm(false);
      break;
    case 'A':
      ShowStatistics();
      break;
    case 'I': ImportExchangeFileRecorded(); break;
    case 'V':
      ShowObjectHistory(*CurrentObject);
      SetLastKey(KeyAfterScreen);
      break;
    case 'E':
      // A failed export leaves the old exchange file whole and the session goes on.
      try {
        exchange::ExportObjects();
      } catch (const platform::IoFailure& failure) {
        ShowMessage("Export misslungen (Fehler " + IntToStr(failure.Code) +
                    "): " + platform::IoFailureReason(failure));
      }
      break;
    case '0':
      store::ShowNames = !store::ShowNames;
      DrawHeaderAndLegend();
      break;
    case 'X':
      EditReferenceCoordinate(RefX, 23);
      break;
    case 'Y':
      EditReferenceCoordinate(RefY, 24);
      break;
    case 'Z':
      EditReferenceCoordinate(RefZ, 25);
      break;
    default:
      break;
  }
}

}  // namespace console
