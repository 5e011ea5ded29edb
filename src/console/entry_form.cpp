// The form on the browser's bottom rows with which an object is added or re-entered: the
// position, the kind's details, and for a new object at an occupied position the dialog
// that asks whether to overwrite the object there, add one beside it or cancel.
#include "console/entry_form.h"

#include <string>

#include "platform/crt.h"
#include "platform/keyboard.h"
#include "toolkit/field_editor.h"
#include "toolkit/toolkit.h"

namespace console {

namespace {

using enum platform::Color;

int32_t AskLong(int column, int row, uint8_t digits) {
  int32_t value = 0;
  platform::GotoXY(column, row);
  EditLong(value, digits);
  return value;
}

std::string Position(int32_t x, int32_t y, int32_t z) {
  return IntToStr(x) + "/" + IntToStr(y) + "/" + IntToStr(z);
}

// The red box over the list that shows the object already at the position; returns the
// answer U, I, A or Esc. Extended keys are no answer (PgUp's scan code is the code of I).
uint8_t AskAboutDuplicate(const store::SpaceObject& found) {
  SetColors(LightGreen, LightRed);
  for (int row = 5; row <= 17; ++row) WriteAt(26, row, std::string(28, ' '));
  WriteAt(27, 6, "Es gibt bereits ein Objekt");
  WriteAt(27, 7, "an der Stelle");
  SetColors(LightBlue, LightRed);
  WriteAt(27, 8, Position(found.X, found.Y, found.Z));
  WriteAt(27, 9, std::string(store::KindName(found.Kind)));
  const store::KindFields carried = store::FieldsOfKind(found.Kind);
  if (carried.Name) WriteAt(27, 10, found.Name);
  if (carried.Planets) WriteAt(27, 11, IntToStr(found.PlanetsOrStars) + " Planeten");
  if (carried.Moons) WriteAt(27, 12, IntToStr(found.Moons) + " Monde");
  if (carried.Stars)
    WriteAt(27, 10,
            found.PlanetsOrStars == 1 ? std::string("1 Stern")
                                      : IntToStr(found.PlanetsOrStars) + " Sterne");
  SetColors(LightGreen, LightRed);
  WriteAt(27, 14, "U : Ueberschreiben        ");
  WriteAt(27, 15, "I : Ignorieren            ");
  WriteAt(27, 16, "A : Abbrechen             ");
  SetColors(Yellow, LightRed);
  WriteAt(27, 14, "U");
  WriteAt(27, 15, "I");
  WriteAt(27, 16, "A");
  for (;;) {
    WaitKey();
    if (LastKeyExtended) continue;
    const uint8_t key = UpCase(LastKey);
    if (key == 'U' || key == 'I' || key == 'A' || key == platform::ascii::Esc) return key;
  }
}

}  // namespace

void EditObject(store::ObjectKind kind, store::SpaceObject*& current, bool isNew) {
  const std::string kindName(store::KindName(kind));
  int32_t x = 0, y = 0, z = 0;
  if (isNew) {
    ClearRow(23);
    platform::Write(kindName);
    WriteAt(21, 23, "X : ");
    ClearRow(24);
    WriteAt(21, 24, "Y : ");
    ClearRow(25);
    WriteAt(21, 25, "Z : ");
    x = AskLong(25, 23, 10);
    y = AskLong(25, 24, 10);
    z = AskLong(25, 25, 10);
  } else {
    x = current->X;
    y = current->Y;
    z = current->Z;
  }

  ClearRow(23);
  platform::Write(kindName + "  X:" + IntToStr(x) + "  Y:" + IntToStr(y) + "  Z:" + IntToStr(z));
  ClearRow(24);
  ClearRow(25);

  // The fields the kind carries; a count keeps the low eight bits of what was typed, so -5
  // becomes 251.
  const store::KindFields carried = store::FieldsOfKind(kind);
  int16_t planetsOrStars = 0, moons = 0;
  std::string name;
  if (carried.Planets) {
    WriteAt(1, 24, "Planeten :       Monde : ");
    WriteAt(1, 25, "Name des Systems : ");
    planetsOrStars = store::LowByte(AskLong(12, 24, 2));
    moons = store::LowByte(AskLong(26, 24, 2));
    platform::GotoXY(20, 25);
    name = EditText(static_cast<uint8_t>(store::MaxNameLength));
  } else if (carried.Stars) {
    WriteAt(1, 24, "Anzahl der Sterne im System : ");
    planetsOrStars = store::LowByte(AskLong(31, 24, 1));
  }

  if (isNew) {
    store::SpaceObject* found = store::FindObjectAt(x, y, z);
    if (found == nullptr) {
      store::NewObject(current);
    } else {
      switch (AskAboutDuplicate(*found)) {
        case 'U':
          // The head cannot be overwritten: it stays the MH at 0/0/0.
          if (found == store::ListHead) return;
          current = found;
          break;
        case 'I':
          store::NewObject(current);
          break;
        default:
          return;
      }
    }
    current->X = x;
    current->Y = y;
    current->Z = z;
  }

  current->Kind = kind;
  store::SetKindFields(*current, planetsOrStars, moons, name);
}

}  // namespace console
