// The object list: a sentinel head followed by the objects in the order the user sees.
#include "store/object_list.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/exit_codes.h"
#include "platform/parallel.h"

namespace store {

const char* const KindCodes[KindCount] = {"PS", "OP", "BH", "SN", "NE", "GS", "UM", "US", "MH"};
const char* const KindNames[KindCount] = {
    "Planetensystem", "Sternensystem",       "Black Hole",       "Supernova",
    "Neutronenstern", "Gas- und Staubwolke", "Unbekannte Masse", "Unbekannter Stern",
    "Mega Black Hole"};
const ObjectKind KindKeyOrder[KindCount] = {KindPS, KindOP, KindNE, KindSN, KindGS,
                                            KindBH, KindUS, KindUM, KindMH};

SpaceObject* ListHead = nullptr;
bool KindVisible[KindCount] = {true, true, true, true, true, true, true, true, true};
bool ShowNames = false;

// A data file may hold kinds this program does not know; they are kept as stored and
// shown with a placeholder.
std::string_view KindCode(ObjectKind kind) { return kind < KindCount ? KindCodes[kind] : "??"; }
std::string_view KindName(ObjectKind kind) { return kind < KindCount ? KindNames[kind] : "??"; }
bool IsKindVisible(ObjectKind kind) { return kind >= KindCount || KindVisible[kind]; }

std::optional<ObjectKind> KindOfCode(std::string_view code) {
  for (int kind = 0; kind < KindCount; ++kind)
    if (code == KindCodes[kind]) return static_cast<ObjectKind>(kind);
  return std::nullopt;
}

void SetKindFields(SpaceObject& object, int16_t planetsOrStars, int16_t moons,
                   std::string_view name) {
  const KindFields carried = FieldsOfKind(object.Kind);
  if (carried.Count()) object.PlanetsOrStars = planetsOrStars;
  if (carried.Moons) object.Moons = moons;
  if (carried.Name) object.Name = name;
}

namespace {

using enum platform::Color;

int openBatches = 0;

// Numbers every node from Start on as its predecessor's number plus one. The nodes before
// Start are numbered already, so this gives the numbers a walk from the head would give.
void RenumberFrom(SpaceObject* start) {
  for (SpaceObject* n = start; n; n = n->Next) n->Number = n->Prev ? n->Prev->Number + 1 : 0;
}

// The nodes come from blocks of many: a list of a million objects costs a few hundred
// allocations instead of a million (a load one block for all its nodes), its nodes lie
// together in memory, and freeing it gives back whole blocks. A deleted node's place is
// used again by the next new one.
class NodePool {
 public:
  SpaceObject* Allocate() {
    if (!free_.empty()) {
      SpaceObject* place = free_.back();
      free_.pop_back();
      return new (place) SpaceObject;
    }
    if (blocks_.empty() || blocks_.back().Used == blocks_.back().Capacity) AddBlock(NodesPerBlock);
    Block& block = blocks_.back();
    return new (block.Nodes + block.Used++) SpaceObject;
  }
  // Room for Count more nodes in one block. Where the memory for such a block cannot be
  // had, the nodes come block by block as usual, and run out of memory where they do.
  // True when the room is there now, or when so few fit in the blocks made as usual.
  bool Reserve(size_t count) {
    if (!blocks_.empty() && blocks_.back().Capacity - blocks_.back().Used >= count) return true;
    if (count <= NodesPerBlock) return true;  // the blocks made as usual take them
    try {
      AddBlock(count);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // Count places side by side for nodes the caller constructs in them at once, or nullptr
  // where no block has that room.
  SpaceObject* TakeRun(size_t count) {
    Reserve(count);
    if (blocks_.empty() || blocks_.back().Capacity - blocks_.back().Used < count) return nullptr;
    Block& block = blocks_.back();
    block.Used += count;
    return block.Nodes + block.Used - count;
  }
  // Whether the Count nodes from First on have all been handed out and none of the pool's
  // nodes has been released since (a released node that is handed out again is in use).
  bool InUse(const SpaceObject* first, size_t count) const {
    if (!free_.empty()) return false;
    const std::less<> before;
    for (const Block& block : blocks_)
      if (!before(first, block.Nodes) && !before(block.Nodes + block.Used, first + count))
        return true;
    return false;
  }
  // Gives the run just taken back unused.
  void GiveBackRun(size_t count) { blocks_.back().Used -= count; }
  void Release(SpaceObject* node) {
    node->~SpaceObject();
    free_.push_back(node);
  }
  // Destroys every node handed out and not released, in whatever list it is, and gives
  // every block back.
  void ReleaseAll() {
    std::sort(free_.begin(), free_.end(), std::less<>());
    for (const Block& block : blocks_) {
      for (SpaceObject* node = block.Nodes; node != block.Nodes + block.Used; ++node)
        if (!std::binary_search(free_.begin(), free_.end(), node, std::less<>()))
          node->~SpaceObject();
      std::free(block.Nodes);
    }
    blocks_.clear();
    free_.clear();
  }

 private:
  static constexpr size_t NodesPerBlock = 4096;
  struct Block {
    SpaceObject* Nodes = nullptr;
    size_t Capacity = 0;
    size_t Used = 0;  // nodes handed out from it, in order
  };
  void AddBlock(size_t capacity) {
    blocks_.reserve(blocks_.size() + 1);
    void* memory = platform::AllocateLarge(capacity * sizeof(SpaceObject));
    if (!memory) throw std::bad_alloc();
    blocks_.push_back({static_cast<SpaceObject*>(memory), capacity, 0});
  }
  std::vector<Block> blocks_;
  std::vector<SpaceObject*> free_;
};

// Never destroyed: a program that ends leaves its list to the system, and leak checkers
// still find every block from here.
NodePool& nodes = *new NodePool;

SpaceObject* AllocateNode() {
  if (!platform::AllocationAllowed()) ReportOutOfMemory();
  try {
    return nodes.Allocate();
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
}
}  // namespace

void CreateListHead() {
  if (ListHead) FreeList();
  ListHead = AllocateNode();
  ListHead->Kind = KindMH;
  for (bool& visible : KindVisible) visible = true;
}

void NewObject(SpaceObject*& p) {
  SpaceObject* node = AllocateNode();
  node->Prev = p;
  node->Next = p->Next;
  if (p->Next) p->Next->Prev = node;
  p->Next = node;
  if (openBatches == 0) RenumberFrom(node);
  p = node;
}

bool InsertObjects(SpaceObject* p, size_t count,
                   const std::function<void(size_t, SpaceObject&)>& fill) {
  if (count == 0) return true;
  SpaceObject* run = nodes.TakeRun(count);
  if (run && !platform::AllocationsAllowed(static_cast<long>(count))) {
    nodes.GiveBackRun(count);
    run = nullptr;
  }
  if (!run) {
    // One by one, so that running out of memory ends at the node that does not fit; the
    // nodes behind are numbered once, at the end (or at the memory screen).
    InsertBatch batch;
    for (size_t i = 0; i < count; ++i) {
      NewObject(p);
      fill(i, *p);
    }
    return false;
  }
  SpaceObject* const before = p;
  SpaceObject* const after = p->Next;
  std::atomic<bool> outOfMemory = false;
  platform::InParallel(count, 16384, [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      SpaceObject* node = new (run + i) SpaceObject;
      node->Prev = i == 0 ? before : run + i - 1;
      node->Next = i + 1 == count ? after : run + i + 1;
      node->Number = before->Number + 1 + static_cast<int32_t>(i);
      try {
        fill(i, *node);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
    }
  });
  before->Next = run;
  if (after) {
    after->Prev = run + count - 1;
    if (openBatches == 0) RenumberFrom(after);
  }
  if (outOfMemory) ReportOutOfMemory();
  return true;
}

bool ReserveObjects(size_t count) { return nodes.Reserve(count); }

bool AreObjectsInUse(const SpaceObject* first, size_t count) { return nodes.InUse(first, count); }

InsertBatch::InsertBatch() { ++openBatches; }
InsertBatch::~InsertBatch() {
  if (--openBatches == 0 && ListHead) RenumberFrom(ListHead->Next);
}

void DeleteObject(SpaceObject*& p) {
  if (!p->Prev) return;
  SpaceObject* prev = p->Prev;
  SpaceObject* next = p->Next;
  prev->Next = next;
  if (next) next->Prev = prev;
  nodes.Release(p);
  p = next ? next : prev;
  if (next) RenumberFrom(next);
}

SpaceObject* FindObjectAt(int32_t x, int32_t y, int32_t z) {
  SpaceObject* found = nullptr;
  for (SpaceObject* n = ListHead; n; n = n->Next)
    if (n->X == x && n->Y == y && n->Z == z) found = n;
  return found;
}

void FreeObjects(SpaceObject* p) {
  SpaceObject* n = p->Next;
  while (n) {
    SpaceObject* next = n->Next;
    nodes.Release(n);
    n = next;
  }
}

void FreeList() {
  ListHead = nullptr;
  nodes.ReleaseAll();
}

void ReportOutOfMemory() {
  constexpr int Needed = 62;
  platform::TextColor(platform::LightRed);
  platform::TextBackground(platform::Black);
  platform::Window(1, 1, platform::ScreenColumns, platform::ScreenRows);
  platform::ClrScr();
  platform::WriteLn("Kritischer Fehler!!!");
  platform::WriteLn("Das Programm Sternkat hat nicht mehr genug Speicher, um weiter zu laufen");
  platform::WriteLn("Ben\x94tigt werden      : " + std::to_string(Needed) + " bytes");
  platform::WriteLn("Gr\x94\xE1ter freier Block : " + std::to_string(platform::MaxAvail()) + " bytes");
  platform::WriteLn("insgesamt noch frei  : " + std::to_string(platform::MemAvail()) + " bytes");
  platform::WriteLn();
  platform::WriteLn("Das Programm wurde beendet!");
  platform::WriteLn();
  platform::Halt(platform::exitcode::OutOfMemory);
}

}  // namespace store
