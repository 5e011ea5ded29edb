// The jump and fuel calculator: splits a trip into equal hyperspace jumps and a correction
// jump and shows their vectors, the fuel each costs and the total.
#include "navigation/jump_calculator.h"

#include <cmath>
#include <string>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "toolkit/field_editor.h"
#include "toolkit/reference_point.h"
#include "toolkit/text_effects.h"
#include "toolkit/toolkit.h"

namespace navigation {

namespace {

using enum platform::Color;

using console::RealToStr;
using console::SetColors;
using console::WriteAt;

constexpr double DefaultSize = 450000.0;
constexpr int32_t DefaultJumps = 5;
constexpr int32_t MaxJumps = 32767;

// The working values of one use of the calculator.
struct JumpInput {
  int32_t SX = 0, SY = 0, SZ = 0;  // start
  int32_t TX = 0, TY = 0, TZ = 0;  // target
  double Size = DefaultSize;
  int32_t N = DefaultJumps;  // jumps wanted, the correction jump included
};

// What the screen shows, worked out from the input. The differences are 64 bits wide, so
// start and target anywhere in the 32-bit range give the true vector.
struct JumpPlan {
  int64_t DX = 0, DY = 0, DZ = 0;  // target minus start
  int64_t JX = 0, JY = 0, JZ = 0;  // one regular jump
  int64_t CX = 0, CY = 0, CZ = 0;  // the correction jump
  double Dist = 0, FJ = 0, FC = 0, Total = 0;
};

double Length(int64_t x, int64_t y, int64_t z) {
  const double dx = static_cast<double>(x), dy = static_cast<double>(y),
               dz = static_cast<double>(z);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

JumpPlan PlanJumps(const JumpInput& in) {
  JumpPlan plan;
  plan.DX = int64_t{in.TX} - in.SX;
  plan.DY = int64_t{in.TY} - in.SY;
  plan.DZ = int64_t{in.TZ} - in.SZ;
  const double n = in.N;
  plan.JX = RoundQuotient(static_cast<double>(plan.DX) / n);
  plan.JY = RoundQuotient(static_cast<double>(plan.DY) / n);
  plan.JZ = RoundQuotient(static_cast<double>(plan.DZ) / n);
  plan.CX = plan.DX - (in.N - 1) * plan.JX;
  plan.CY = plan.DY - (in.N - 1) * plan.JY;
  plan.CZ = plan.DZ - (in.N - 1) * plan.JZ;
  plan.Dist = Length(plan.DX, plan.DY, plan.DZ);
  plan.FJ = Fuel(Length(plan.JX, plan.JY, plan.JZ), in.Size);
  plan.FC = Fuel(Length(plan.CX, plan.CY, plan.CZ), in.Size);
  plan.Total = (n - 1) * plan.FJ + plan.FC;
  return plan;
}

std::string Whole(int64_t value) { return RealToStr(static_cast<double>(value), 1, 0); }
std::string Column(double value) { return RealToStr(value, 7, 0); }

// "[ S x / y / z ]" with the numbers in light blue between light green brackets.
void WriteVector(int x, int64_t vx, int64_t vy, int64_t vz) {
  platform::GotoXY(x, 16);
  platform::Write("[ S ");
  SetColors(LightBlue, Black);
  platform::Write(Whole(vx));
  SetColors(LightGreen, Black);
  platform::Write(" / ");
  SetColors(LightBlue, Black);
  platform::Write(Whole(vy));
  SetColors(LightGreen, Black);
  platform::Write(" / ");
  SetColors(LightBlue, Black);
  platform::Write(Whole(vz));
  SetColors(LightGreen, Black);
  platform::Write(" ]");
}

void DrawCalculator(const JumpInput& in, const JumpPlan& plan) {
  SetColors(LightRed, Black);
  platform::ClrScr();
  platform::WriteLn("Sternkat-Sprungberechnungen");

  SetColors(LightGreen, Black);
  WriteAt(1, 2, "Startpunkt (1) X: 1234567        Zielpunkt (4) X: 1234567      delta X: 1234567");
  WriteAt(1, 3, "           (2) Y: 1234567                  (5) Y: 1234567            Y: 1234567");
  WriteAt(1, 4, "           (3) Z: 1234567                  (6) Z: 1234567            Z: 1234567");
  WriteAt(1, 6, "Entfernung zwischen Start und Ziel :");
  WriteAt(1, 8, "(G)r\x94\xE1" "e des springenden Schiffes   :");
  WriteAt(1, 10, "(A)nzahl der gew\x81nschten Spr\x81nge   :");
  WriteAt(1, 12, "Ben\x94tigt..........X : 1234567         und ein...........X : 1234567");
  WriteAt(1, 13, "werden............Y :                 Positions-........Y : 1234567");
  WriteAt(1, 14, "XX................Z :                 korrektursprung...Z : 1234567");
  WriteAt(1, 16, "[ S x / y / z ]                       [ S x / y / z ]");

  WriteVector(1, plan.JX, plan.JY, plan.JZ);
  WriteVector(39, plan.CX, plan.CY, plan.CZ);

  WriteAt(1, 18, "Treibstoffverbrauch :                 Treibstoffverbrauch :");
  WriteAt(1, 20, "Gesamter Treibstoffverbrauch :");

  SetColors(Yellow, Black);
  WriteAt(2, 8, "G");
  WriteAt(2, 10, "A");
  WriteAt(13, 2, "1");
  WriteAt(45, 2, "4");
  WriteAt(13, 3, "2");
  WriteAt(45, 3, "5");
  WriteAt(13, 4, "3");
  WriteAt(45, 4, "6");

  SetColors(LightBlue, Black);
  WriteAt(43, 12, "ein");
  WriteAt(1, 14, console::IntToStr(in.N - 1));
  SetColors(LightGreen, Black);
  platform::Write(" Spr\x81nge");
  SetColors(LightBlue, Black);

  WriteAt(38, 6, RealToStr(plan.Dist, 8, 3));
  WriteAt(38, 8, RealToStr(in.Size, 8, 3));
  WriteAt(38, 10, RealToStr(in.N, 5, 0));
  WriteAt(19, 2, Column(in.SX));
  WriteAt(19, 3, Column(in.SY));
  WriteAt(19, 4, Column(in.SZ));
  WriteAt(51, 2, Column(in.TX));
  WriteAt(51, 3, Column(in.TY));
  WriteAt(51, 4, Column(in.TZ));
  WriteAt(73, 2, Column(static_cast<double>(plan.DX)));
  WriteAt(73, 3, Column(static_cast<double>(plan.DY)));
  WriteAt(73, 4, Column(static_cast<double>(plan.DZ)));
  WriteAt(23, 12, Column(static_cast<double>(plan.JX)));
  WriteAt(23, 13, Column(static_cast<double>(plan.JY)));
  WriteAt(23, 14, Column(static_cast<double>(plan.JZ)));
  WriteAt(61, 12, Column(static_cast<double>(plan.CX)));
  WriteAt(61, 13, Column(static_cast<double>(plan.CY)));
  WriteAt(61, 14, Column(static_cast<double>(plan.CZ)));
  WriteAt(23, 18, RealToStr(plan.FJ, 7, 3));
  WriteAt(61, 18, RealToStr(plan.FC, 7, 3));
  WriteAt(32, 20, RealToStr(plan.Total, 10, 5));
}

void EditCoordinate(int x, int y, int32_t& coordinate) {
  platform::GotoXY(x, y);
  console::EditLong(coordinate, 7);
}

// The jump count is asked again until it lies in 1..32767.
int32_t EditJumpCount() {
  double value = 0;
  do {
    platform::GotoXY(38, 10);
    console::EditReal(value, 5, 0);
  } while (value < 1 || value > MaxJumps);
  return static_cast<int32_t>(value);
}

}  // namespace

// Halves round up; a negative quotient is truncated toward zero, because the test below
// never holds for it. The correction jump takes up the difference.
int64_t RoundQuotient(double x) {
  const double t = std::trunc(x);
  const auto whole = static_cast<int64_t>(t);
  return (x - t) >= ((t + 1) - x) ? whole + 1 : whole;
}

// The fuel of one jump of the given length: a fourth-power length term, scaled by the
// square of the size for ships above 500 000, plus a fixed part, times the size.
double Fuel(double length, double size) {
  const double q = length / 46.91;
  double t = q * q * q * q;
  if (size > 500000) t = (size / 500000 * t) * (size / 500000);
  t = t + 2;
  return t * 60 * 60 * size / 14469958184.59375;
}

void CalculateJumps(const store::SpaceObject& target) {
  JumpInput in;
  in.SX = console::RefX;
  in.SY = console::RefY;
  in.SZ = console::RefZ;
  in.TX = target.X;
  in.TY = target.Y;
  in.TZ = target.Z;
  for (;;) {
    DrawCalculator(in, PlanJumps(in));
    console::WaitKey();
    // Extended keys only redraw: Home and F7 share their codes with "G" and "A".
    if (console::LastKeyExtended) continue;
    const uint8_t key = console::LastKey;
    if (key == platform::ascii::Esc) break;
    switch (console::UpCase(key)) {
      case '1': EditCoordinate(19, 2, in.SX); break;
      case '2': EditCoordinate(19, 3, in.SY); break;
      case '3': EditCoordinate(19, 4, in.SZ); break;
      case '4': EditCoordinate(51, 2, in.TX); break;
      case '5': EditCoordinate(51, 3, in.TY); break;
      case '6': EditCoordinate(51, 4, in.TZ); break;
      case 'G':
        platform::GotoXY(38, 8);
        console::EditReal(in.Size, 8, 3);
        break;
      case 'A': in.N = EditJumpCount(); break;
      default: break;
    }
  }
  if (platform::ParamStr(1) == "fx")
    console::WipeScreen();
  else
    platform::ClrScr();
}

}  // namespace navigation
