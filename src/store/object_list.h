// The program's database in memory: one doubly linked list of space objects behind a
// sentinel head, the table of object kinds, and the operations that change its shape.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace store {

using ObjectKind = uint8_t;

inline constexpr ObjectKind KindPS = 0, KindOP = 1, KindBH = 2, KindSN = 3, KindNE = 4,
                            KindGS = 5, KindUM = 6, KindUS = 7, KindMH = 8;
inline constexpr int KindCount = 9;

extern const char* const KindCodes[KindCount];
extern const char* const KindNames[KindCount];  // code page 437
// The code and name of a kind; a stored kind outside 0..8 gets a neutral placeholder.
std::string_view KindCode(ObjectKind kind);
std::string_view KindName(ObjectKind kind);

// The kind whose code is Code, exactly as the table writes it ("PS"); nothing otherwise.
std::optional<ObjectKind> KindOfCode(std::string_view code);

// The order in which the digit keys 1..9 toggle kinds in the browser and on the map.
extern const ObjectKind KindKeyOrder[KindCount];

// A count as an object keeps it: its lowest 8 bits, whatever was typed or read.
constexpr uint8_t LowByte(int32_t value) {
  return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

struct SpaceObject {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Z = 0;
  SpaceObject* Prev = nullptr;
  SpaceObject* Next = nullptr;
  int32_t Number = 0;  // position in the list; 32 bits so that large lists count right
  ObjectKind Kind = 0;
  int16_t PlanetsOrStars = 0;  // planets of a PS, stars of an OP
  int16_t Moons = 0;           // moons of a PS
  std::string Name;            // name of a PS, at most 30 bytes of code page 437
};

// What an object carries besides its kind and coordinates: a planetary system (PS) its
// planets, moons and name, a star system without planets (OP) its stars, the other kinds
// nothing. Planets and stars share PlanetsOrStars. A field its kind does not carry is
// never stored, written, read or shown.
struct KindFields {
  bool Planets = false, Moons = false, Name = false, Stars = false;
  constexpr bool Count() const { return Planets || Stars; }  // PlanetsOrStars in use
};
constexpr KindFields FieldsOfKind(ObjectKind kind) {
  if (kind == KindPS) return {.Planets = true, .Moons = true, .Name = true};
  if (kind == KindOP) return {.Stars = true};
  return {};
}
// Sets the fields the object's kind carries to the values given and leaves the others.
void SetKindFields(SpaceObject& object, int16_t planetsOrStars, int16_t moons,
                   std::string_view name);

inline constexpr size_t MaxNameLength = 30;

extern SpaceObject* ListHead;
// One flag per kind; false hides the kind in the browser and on the map.
extern bool KindVisible[KindCount];
// Makes the star map write the names of planetary systems.
extern bool ShowNames;
// Whether objects of this kind are shown; a kind outside 0..8 always is.
bool IsKindVisible(ObjectKind kind);

// A new empty list; a list there already is freed first.
void CreateListHead();
// Inserts a new node behind P and makes P designate it. Out of memory ends the program
// through the memory screen.
void NewObject(SpaceObject*& p);
// Inserts Count new nodes behind P, in order, each filled by Fill(Index, Node); a large
// number lie side by side in one block and are filled from several threads at once, so Fill
// must touch nothing but its node. True when they lie side by side (the first at P->Next).
// Out of memory ends the program through the memory screen (once all are inserted, when it
// was a name that did not fit).
bool InsertObjects(SpaceObject* p, size_t count,
                   const std::function<void(size_t, SpaceObject&)>& fill);
// Makes room for Count new nodes side by side in one block, where the memory can be had:
// false when it cannot (they are made block by block then, as far as memory goes).
bool ReserveObjects(size_t count);
// Whether the Count nodes from First on are all objects in use (made and not deleted since),
// so that they may be read in any order, from several threads: false as soon as any node
// has been deleted and not made again, or the list they were in has been freed.
bool AreObjectsInUse(const SpaceObject* first, size_t count);
// While an InsertBatch lives, NewObject leaves the numbers alone, and the batch's end
// numbers the whole list once. Imports that insert many objects behind the head use it:
// numbering after each of them would walk the whole list every time.
struct InsertBatch {
  InsertBatch();
  ~InsertBatch();
  InsertBatch(const InsertBatch&) = delete;
  InsertBatch& operator=(const InsertBatch&) = delete;
};

// Removes P (never the head) and leaves P on its successor, or its predecessor when it
// was the last node.
void DeleteObject(SpaceObject*& p);
// The last node in list order, head included, at exactly these coordinates.
SpaceObject* FindObjectAt(int32_t x, int32_t y, int32_t z);
// Frees every node behind P; P itself stays.
void FreeObjects(SpaceObject* p);
// Frees the whole list, head included, and every node not released that is not in it, and
// sets ListHead to none (the memory screen, a new list, tests). A program that ends need not
// call it: the system takes the memory back at once, a million nodes freed one by one cost
// more than the whole load.
void FreeList();

// The memory screen: clears the screen, reports the free memory and ends with code 255.
[[noreturn]] void ReportOutOfMemory();

}  // namespace store
