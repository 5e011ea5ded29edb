// The packed sightings: their JSON text, the blocks of a pack, the merge of a full tier
// and the look-up of one position.
#include "history/packs.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <tuple>

#include "history/database.h"
#include "platform/cp437.h"
#include "platform/parallel.h"

namespace history {

namespace {

void AppendString(std::string& out, std::string_view utf8) {
  out += '"';
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      static const char Hex[] = "0123456789abcdef";
      out += "\\u00";
      out += Hex[byte >> 4];
      out += Hex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

// A sighting's fields as AppendJson takes them, from whichever record holds them.
struct Fields {
  int32_t X, Y, Z;
  store::ObjectKind Kind;
  int16_t PlanetsOrStars, Moons;
  std::string_view Name;  // code page 437
};

// The order of the fields here is the stored format. ParseBlock reads them by place, not by name,
// and the kind decides how many follow the outcome, so a change here needs the same change there
// and must still read the blocks already in the database.
void AppendJson(std::string& out, int64_t order, int64_t event, const Fields& state, Outcome what) {
  // The numbers go into a buffer on the stack first: one append a sighting.
  std::array<char, 8 * 21> text;  // room for eight numbers of 20 characters and their commas
  char* at = text.data();
  char* const end = text.data() + text.size();
  // Each number takes the separator behind it, so the last one of a sighting can close the array
  // with ']' where the others put a comma.
  const auto number = [&at, end](int64_t value, char after) {
    at = std::to_chars(at, end, value).ptr;
    if (at != end) *at++ = after;
  };
  *at++ = '[';
  number(order, ',');
  number(event, ',');
  number(state.X, ',');
  number(state.Y, ',');
  number(state.Z, ',');
  number(state.Kind, ',');
  // The name can be of any length up to its record's limit and grows when converted, so it
  // bypasses the stack buffer: the numbers are flushed to out first, ending in a comma, and the
  // string follows directly.
  if (state.Kind == store::KindPS) {
    number(static_cast<int64_t>(what), ',');
    number(state.PlanetsOrStars, ',');
    number(state.Moons, ',');
    out.append(text.data(), at);
    AppendString(out, platform::Cp437ToUtf8(state.Name));
    out += ']';
    return;
  }
  if (state.Kind == store::KindOP) {
    number(static_cast<int64_t>(what), ',');
    number(state.PlanetsOrStars, ']');
  } else {
    number(static_cast<int64_t>(what), ']');
  }
  out.append(text.data(), at);
}

// Every departure from the expected text ends here, so the reader's methods need no error results;
// a caller sees a DatabaseError and not a half-understood sighting.
[[noreturn]] void Broken() {
  throw DatabaseError(SQLITE_CORRUPT, "a block of sightings is not as written");
}

// Reads the JSON of one block, as AppendSightingJson writes it (spaces allowed between).
class BlockReader {
 public:
  // Keeps a view of the text, not a copy: the row or string behind it must stay unchanged while
  // the block is read.
  explicit BlockReader(std::string_view text) : text_(text) {}

  void Expect(char c) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != c) Broken();
    ++at_;
  }
  // Whether C comes next (and is taken).
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Reads null as 0. What stands behind the digits is not looked at here but by the Expect that
  // follows: "12.5" yields 12, and then the missing comma or bracket throws.
  int64_t Number() {
    SkipSpace();
    if (text_.substr(at_, 4) == "null") {
      at_ += 4;
      return 0;
    }
    int64_t value = 0;
    const char* begin = text_.data() + at_;
    const auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), value);
    if (error != std::errc()) Broken();
    at_ += static_cast<size_t>(end - begin);
    return value;
  }
  // Reads null as an empty string. Space is skipped just before the opening quote; inside, each
  // byte is taken as it is.
  std::string String() {
    SkipSpace();
    if (text_.substr(at_, 4) == "null") {
      at_ += 4;
      return {};
    }
    Expect('"');
    std::string text;
    // The loop also ends when the text runs out before a closing quote; the Expect behind it then
    // throws.
    while (at_ < text_.size() && text_[at_] != '"') {
      const char c = text_[at_++];
      if (c != '\\') {
        text += c;
        continue;
      }
      if (at_ >= text_.size()) Broken();
      const char escaped = text_[at_++];
      switch (escaped) {
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'u': AppendCodePoint(text); break;
        // Covers the escapes that stand for themselves: quote, backslash and slash.
        default: text += escaped; break;
      }
    }
    Expect('"');
    return text;
  }
  bool AtEnd() {
    SkipSpace();
    return at_ == text_.size();
  }

 private:
  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  // \uXXXX (a code point of the first plane) as UTF-8.
  void AppendCodePoint(std::string& text) {
    // The length is checked before from_chars gets a pointer four characters on. All four must be
    // hex digits, hence the comparison of end: "00g1" would otherwise pass as 0.
    if (at_ + 4 > text_.size()) Broken();
    unsigned code = 0;
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
    if (error != std::errc() || end != text_.data() + at_ + 4) Broken();
    at_ += 4;
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

using Place = std::tuple<int32_t, int32_t, int32_t>;

Place PlaceOf(const StoredSighting& s) { return {s.State.X, s.State.Y, s.State.Z}; }

// Sorts the indexes stably by their 64-bit keys, eleven bits a pass, as many passes as the
// largest key needs.
void RadixSort(LargeArray<uint64_t>& keys, LargeArray<uint32_t>& indexes, uint64_t largest) {
  // Digits of 14 bits: the positions of a real catalogue fit in two or three passes. The
  // counts of every pass are taken in one read of the keys.
  constexpr int Bits = 14;
  constexpr size_t Buckets = size_t{1} << Bits;
  // The test passes * Bits < 64 comes first because a shift by 64 or more is undefined; a full
  // 64-bit key thus stops at five passes. With largest 0, where all positions are the same, there
  // is no pass and the indexes stay as they came.
  int passes = 0;
  while (passes * Bits < 64 && (largest >> (passes * Bits)) != 0) ++passes;
  std::vector<std::vector<size_t>> starts(static_cast<size_t>(passes),
                                          std::vector<size_t>(Buckets + 1, 0));
  // Each digit is counted one bucket higher, so that the running sum below turns start[d] into the
  // place of the first key with digit d. Digits 2, 0, 2 give start[0] = 0 and start[2] = 1. The
  // counts stay right for the later passes, since a pass only reorders the keys.
  for (uint64_t key : keys)
    for (int pass = 0; pass < passes; ++pass)
      ++starts[static_cast<size_t>(pass)][((key >> (pass * Bits)) & (Buckets - 1)) + 1];
  LargeArray<uint64_t> otherKeys(keys.Size());
  LargeArray<uint32_t> otherIndexes(indexes.Size());
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<size_t>& start = starts[static_cast<size_t>(pass)];
    for (size_t b = 1; b <= Buckets; ++b) start[b] += start[b - 1];
    const int shift = pass * Bits;
    for (size_t i = 0; i < keys.Size(); ++i) {
      // Taking the keys front to back and advancing the bucket's start keeps equal digits in their
      // order. The later passes depend on it, as each must preserve what the lower digits have
      // sorted.
      const size_t to = start[(keys[i] >> shift) & (Buckets - 1)]++;
      otherKeys[to] = keys[i];
      otherIndexes[to] = indexes[i];
    }
    // After each pass the sorted data is back in the caller's arrays, whether the number of passes
    // is odd or even.
    std::swap(keys, otherKeys);
    std::swap(indexes, otherIndexes);
  }
}

// Sorts by Order first because the pack's own sort by position is stable: sightings of one
// position then stay in the order they happened. The pack holds views of the names in sightings,
// which therefore has to live until WriteAlone is done.
void WritePackOf(Database& db, std::vector<StoredSighting> sightings) {
  std::sort(sightings.begin(), sightings.end(),
            [](const StoredSighting& a, const StoredSighting& b) { return a.Order < b.Order; });
  NewPack pack;
  for (const StoredSighting& s : sightings) pack.Add(s.Order, s.Event, s.State, s.What);
  if (pack.Empty()) return;
  pack.WriteAlone(db);
}

// Merges the packs of the lowest tier that holds PacksPerTier of them into one, until no
// tier does.
void MergeFullTiers(Database& db) {
  // Each round replaces at least four packs by at most one, so the loop ends. Starting at the
  // lowest tier lets a merge fill the next: four packs of 1024 make one of 4096, which is tier 1
  // and may be the fourth there. Four packs of 100 make one of 400, which stays in tier 0.
  for (;;) {
    Statement full = db.Prepare(
        "SELECT tier FROM packs GROUP BY tier HAVING count(*) >= ? ORDER BY tier LIMIT 1");
    full.Bind(1, static_cast<int64_t>(PacksPerTier));
    if (!full.Step()) return;
    const int64_t tier = full.Int(0);
    std::vector<StoredSighting> merged;
    Statement blocks = db.Prepare(
        "SELECT body FROM pack_blocks WHERE pack IN (SELECT nr FROM packs WHERE tier = ?)");
    blocks.Bind(1, tier);
    while (blocks.Step()) ParseBlock(blocks.View(0), merged);
    // The old rows go only after every block has been parsed into merged, and the blocks before
    // their packs, as they are found through the packs' tier.
    db.Prepare("DELETE FROM pack_blocks WHERE pack IN (SELECT nr FROM packs WHERE tier = ?)")
        .Bind(1, tier)
        .Run();
    db.Prepare("DELETE FROM packs WHERE tier = ?").Bind(1, tier).Run();
    WritePackOf(db, std::move(merged));
  }
}

}  // namespace

void AppendSightingJson(std::string& out, int64_t order, int64_t event, const ObjectState& state,
                        Outcome what) {
  AppendJson(out, order, event,
             {state.X, state.Y, state.Z, state.Kind, state.PlanetsOrStars, state.Moons, state.Name},
             what);
}

// Appends as it goes: when a block turns out broken, out keeps the sightings read before the
// fault, the last perhaps half filled.
void ParseBlock(std::string_view body, std::vector<StoredSighting>& out) {
  BlockReader read(body);
  read.Expect('[');
  if (read.Take(']')) return;
  do {
    StoredSighting& s = out.emplace_back();
    read.Expect('[');
    s.Order = read.Number();
    read.Expect(',');
    s.Event = read.Number();
    read.Expect(',');
    s.State.X = static_cast<int32_t>(read.Number());
    read.Expect(',');
    s.State.Y = static_cast<int32_t>(read.Number());
    read.Expect(',');
    s.State.Z = static_cast<int32_t>(read.Number());
    read.Expect(',');
    s.State.Kind = static_cast<store::ObjectKind>(read.Number());
    read.Expect(',');
    const int64_t what = read.Number();
    // Relies on Deleted being the last Outcome; a value added behind it would be refused here.
    if (what < 0 || what > static_cast<int64_t>(Outcome::Deleted)) Broken();
    s.What = static_cast<Outcome>(what);
    if (s.State.Kind == store::KindPS) {
      read.Expect(',');
      s.State.PlanetsOrStars = static_cast<int16_t>(read.Number());
      read.Expect(',');
      s.State.Moons = static_cast<int16_t>(read.Number());
      read.Expect(',');
      const std::string name = read.String();
      // A name that code page 437 cannot express is kept in its UTF-8 bytes rather than lost.
      if (!platform::Utf8ToCp437(name, s.State.Name)) s.State.Name = name;
    } else if (s.State.Kind == store::KindOP) {
      read.Expect(',');
      s.State.PlanetsOrStars = static_cast<int16_t>(read.Number());
    }
    read.Expect(']');
  } while (read.Take(','));
  read.Expect(']');
  if (!read.AtEnd()) Broken();
}

// Tier 0 reaches up to 4095 sightings, and each further tier is four times as wide: 4096 / 1024 =
// 4 gives tier 1, 16384 gives 16, then 4, then 1, so tier 2. The factor is PacksPerTier, so that
// merging a full tier of its largest packs moves up a tier.
int TierOf(int64_t sightings) {
  int tier = 0;
  for (int64_t n = sightings / 1024; n >= static_cast<int64_t>(PacksPerTier);
       n /= static_cast<int64_t>(PacksPerTier))
    ++tier;
  return tier;
}

// Needs only the packs' rows, not their blocks, because WriteAlone stores each pack's highest
// order, a merged one's included.
int64_t NextOrder(Database& db) {
  Statement newest = db.Prepare("SELECT max(last_order) FROM packs");
  return newest.Step() ? newest.Int(0) + 1 : 1;
}

// Needs a Resize beyond at beforehand. Resize does not initialise the records, so each slot must
// be set before the pack is written. The name is a view into state, which must therefore not be a
// temporary.
void NewPack::Set(size_t at, int64_t order, int64_t event, const ObjectState& state, Outcome what) {
  records_[at] = {order,       event,      state.X, state.Y,   state.Z, state.PlanetsOrStars,
                  state.Moons, state.Kind, what,    state.Name};
}

void NewPack::Set(size_t at, int64_t order, int64_t event, const Sighting& s, std::string_view name,
                  Outcome what) {
  records_[at] = {order, event, s.X, s.Y, s.Z, s.PlanetsOrStars, s.Moons, s.Kind, what, name};
}

void NewPack::Add(int64_t order, int64_t event, const ObjectState& state, Outcome what) {
  records_.PushBack({order, event, state.X, state.Y, state.Z, state.PlanetsOrStars, state.Moons,
                     state.Kind, what, state.Name});
}

void NewPack::Add(int64_t order, int64_t event, const Sighting& s, std::string_view name,
                  Outcome what) {
  records_.PushBack({order, event, s.X, s.Y, s.Z, s.PlanetsOrStars, s.Moons, s.Kind, what, name});
}

// Numbers each position by its place in the box around all of them, so that one 64-bit key sorts
// like (x, y, z). With x from -1 to 1 and y and z from 0 to 9 the spans are 3, 10 and 10; (0, 2,
// 5) becomes (1 * 10 + 2) * 10 + 5 = 125. Falls back to comparing when the box is too big for such
// keys.
LargeArray<uint32_t> NewPack::SortedByPosition() const {
  LargeArray<uint32_t> indexes(records_.Size());
  for (size_t i = 0; i < indexes.Size(); ++i) indexes[i] = static_cast<uint32_t>(i);
  int32_t low[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, high[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  for (const Record& p : records_) {
    const int32_t at[3] = {p.X, p.Y, p.Z};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], at[axis]);
      high[axis] = std::max(high[axis], at[axis]);
    }
  }
  // Widened to 64 bits before subtracting: the distance between two 32-bit coordinates can reach
  // 2^32 - 1, which int32_t cannot hold.
  uint64_t span[3];
  for (int axis = 0; axis < 3; ++axis)
    span[axis] = static_cast<uint64_t>(static_cast<int64_t>(high[axis]) - low[axis]) + 1;
  // The positions as numbers in their order, where the box they fill has fewer than 2^64.
  if (span[1] <= UINT64_MAX / span[2] && span[0] <= UINT64_MAX / (span[1] * span[2])) {
    LargeArray<uint64_t> keys(records_.Size());
    auto keyOf = [&](int32_t x, int32_t y, int32_t z) {
      return ((static_cast<uint64_t>(static_cast<int64_t>(x) - low[0]) * span[1]) +
              static_cast<uint64_t>(static_cast<int64_t>(y) - low[1])) *
                 span[2] +
             static_cast<uint64_t>(static_cast<int64_t>(z) - low[2]);
    };
    for (size_t i = 0; i < keys.Size(); ++i)
      keys[i] = keyOf(records_[i].X, records_[i].Y, records_[i].Z);
    // The box's far corner has the highest key possible, though perhaps no sighting lies there; it
    // only sets the number of passes.
    RadixSort(keys, indexes, keyOf(high[0], high[1], high[2]));
    return indexes;
  }
  // Must be stable like the radix sort, so that sightings of one position keep the order they were
  // added in.
  std::stable_sort(indexes.begin(), indexes.end(), [this](uint32_t a, uint32_t b) {
    const Record& p = records_[a];
    const Record& q = records_[b];
    return std::tie(p.X, p.Y, p.Z) < std::tie(q.X, q.Y, q.Z);
  });
  return indexes;
}

void NewPack::Write(Database& db) {
  if (Empty()) return;
  WriteAlone(db);
  MergeFullTiers(db);
}

// Writes the pack's row first, since the blocks refer to it by its number, then builds all block
// texts in memory and inserts them one by one. Only the text is made in parallel; the database is
// used from the calling thread alone.
void NewPack::WriteAlone(Database& db) {
  int64_t lastOrder = 0, firstEvent = INT64_MAX, lastEvent = 0;
  for (const Record& r : records_) {
    lastOrder = std::max(lastOrder, r.Order);
    firstEvent = std::min(firstEvent, r.Event);
    lastEvent = std::max(lastEvent, r.Event);
  }
  const auto count = static_cast<int64_t>(records_.Size());
  db.Prepare(
        "INSERT INTO packs (tier, sightings, last_order, first_event, last_event) "
        "VALUES (?, ?, ?, ?, ?)")
      .Bind(1, TierOf(count))
      .Bind(2, count)
      .Bind(3, lastOrder)
      .Bind(4, firstEvent)
      .Bind(5, lastEvent)
      .Run();
  // Has to be read before the blocks are inserted, as each insert moves the last row number on.
  const int64_t pack = db.LastInsertedRow();

  // The blocks' text, made on a few threads, each a stretch of blocks of its own (encode
  // does not throw but for want of memory, which ends the program anyway).
  const LargeArray<uint32_t> sorted = SortedByPosition();
  // Rounded up, so the last block may be short: 600 sightings give 855 / 256 = 3 blocks, of 256,
  // 256 and 88.
  const size_t blocks = (sorted.Size() + SightingsPerBlock - 1) / SightingsPerBlock;
  std::vector<std::string> bodies(blocks);
  // Each thread fills only the strings of its own blocks in a vector already at full size, and
  // merely reads records_ and sorted, so no lock is needed.
  const auto encode = [&](size_t fromBlock, size_t toBlock) {
    for (size_t b = fromBlock; b < toBlock; ++b) {
      std::string& body = bodies[b];
      const size_t from = b * SightingsPerBlock;
      const size_t to = std::min(sorted.Size(), from + SightingsPerBlock);
      // An estimate of 32 characters a sighting to save reallocations; longer text still fits, as
      // the string grows.
      body.reserve((to - from) * 32);
      body += '[';
      for (size_t i = from; i < to; ++i) {
        if (i > from) body += ',';
        // The records are read in the order of their positions, all over the array: the
        // next few are asked for ahead, so that their cache misses overlap.
        if (i + 8 < sorted.Size()) __builtin_prefetch(&records_[sorted[i + 8]]);
        const Record& r = records_[sorted[i]];
        AppendJson(body, r.Order, r.Event,
                   {r.X, r.Y, r.Z, r.Kind, r.PlanetsOrStars, r.Moons, r.Name}, r.What);
      }
      body += ']';
    }
  };
  platform::InParallel(blocks, 64, encode);

  Statement insert = db.Prepare(
      "INSERT INTO pack_blocks (pack, last_x, last_y, last_z, first_x, first_y, first_z, body) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (size_t b = 0; b < blocks; ++b) {
    const size_t from = b * SightingsPerBlock;
    const size_t to = std::min(sorted.Size(), from + SightingsPerBlock);
    // The bounds come from the same slice of sorted that encode used, so they must be cut in the
    // same way. SightingsAt chooses blocks by them without seeing the text.
    const Record& first = records_[sorted[from]];
    const Record& last = records_[sorted[to - 1]];
    insert.Bind(1, pack).Bind(2, last.X).Bind(3, last.Y).Bind(4, last.Z);
    insert.Bind(5, first.X).Bind(6, first.Y).Bind(7, first.Z).BindLasting(8, bodies[b]).Run();
  }
}

void WritePack(Database& db, std::vector<StoredSighting> sightings) {
  if (sightings.empty()) return;
  WritePackOf(db, std::move(sightings));
  MergeFullTiers(db);
}

std::vector<StoredSighting> SightingsAt(Database& db, int32_t x, int32_t y, int32_t z) {
  std::vector<int64_t> packs;
  Statement packRows = db.Prepare("SELECT nr FROM packs");
  while (packRows.Step()) packs.push_back(packRows.Int(0));
  std::vector<StoredSighting> found, block;
  const Place at{x, y, z};
  // The blocks of a pack that can hold the position: from the first whose last sighting is
  // not before it, while their first is not past it.
  Statement blocks = db.Prepare(
      "SELECT first_x, first_y, first_z, body FROM pack_blocks WHERE pack = ?1 AND "
      "(last_x, last_y, last_z) >= (?2, ?3, ?4) ORDER BY last_x, last_y, last_z");
  for (int64_t pack : packs) {
    blocks.Bind(1, pack).Bind(2, x).Bind(3, y).Bind(4, z);
    // Goes on after a hit, because the cut every 256 sightings pays no heed to positions: one
    // object's sightings can run on into the next block.
    while (blocks.Step()) {
      const Place first{static_cast<int32_t>(blocks.Int(0)), static_cast<int32_t>(blocks.Int(1)),
                        static_cast<int32_t>(blocks.Int(2))};
      if (at < first) break;
      block.clear();
      ParseBlock(blocks.View(3), block);
      for (StoredSighting& s : block)
        if (PlaceOf(s) == at) found.push_back(std::move(s));
    }
    // The break can leave the query unfinished, and SQLite takes no new bindings for a statement
    // until it is reset.
    blocks.Reset();
  }
  // The hits come pack by pack, and the packs were listed in no set order, so only the order
  // numbers put them in time.
  std::sort(found.begin(), found.end(),
            [](const StoredSighting& a, const StoredSighting& b) { return a.Order < b.Order; });
  return found;
}

std::vector<StoredSighting> AllSightings(Database& db) {
  std::vector<StoredSighting> all;
  Statement blocks = db.Prepare("SELECT body FROM pack_blocks");
  while (blocks.Step()) ParseBlock(blocks.View(0), all);
  return all;
}

// Keeps just the short records, parsing one block at a time into a reused buffer, so the names and
// other details of the whole history are never in memory together.
std::vector<SightingBrief> BriefsByPosition(Database& db) {
  std::vector<int64_t> packs;
  Statement packRows = db.Prepare("SELECT nr FROM packs");
  while (packRows.Step()) packs.push_back(packRows.Int(0));
  std::vector<SightingBrief> briefs;
  std::vector<size_t> runs;  // where each pack's run begins
  std::vector<StoredSighting> block;
  Statement blocks =
      db.Prepare("SELECT body FROM pack_blocks WHERE pack = ? ORDER BY last_x, last_y, last_z");
  for (int64_t pack : packs) {
    runs.push_back(briefs.size());
    blocks.Bind(1, pack);
    while (blocks.Step()) {
      block.clear();
      ParseBlock(blocks.View(0), block);
      for (const StoredSighting& s : block)
        briefs.push_back({s.State.X, s.State.Y, s.State.Z, s.What, s.Order, s.Event});
    }
    blocks.Reset();
  }
  // The closing bound makes runs[i] to runs[i + 1] a run for every pack; without packs it is the
  // only entry, and the result is empty.
  runs.push_back(briefs.size());
  const auto byPosition = [](const SightingBrief& a, const SightingBrief& b) {
    return std::tie(a.X, a.Y, a.Z) < std::tie(b.X, b.Y, b.Z);
  };
  // Runs merged pairwise until one is left.
  while (runs.size() > 2) {
    std::vector<size_t> merged;
    // Three packs give the bounds 0, a, b, end: the first two runs merge, the third has no partner
    // and is carried over, leaving 0, b, end; the next round merges those. Merging neighbours
    // costs about log2 of the number of packs in rounds.
    for (size_t i = 0; i + 1 < runs.size(); i += 2) {
      merged.push_back(runs[i]);
      if (i + 2 < runs.size())
        std::inplace_merge(briefs.begin() + static_cast<std::ptrdiff_t>(runs[i]),
                           briefs.begin() + static_cast<std::ptrdiff_t>(runs[i + 1]),
                           briefs.begin() + static_cast<std::ptrdiff_t>(runs[i + 2]), byPosition);
    }
    merged.push_back(runs.back());
    runs.swap(merged);
  }
  return briefs;
}

// Asks by trying: without the JSON functions, json_each is an unknown table and the resulting
// DatabaseError means no. Other database errors here count as no as well.
bool HasJsonFunctions(Database& db) {
  try {
    Statement probe = db.Prepare("SELECT count(*) FROM json_each('[1]')");
    return probe.Step() && probe.Int(0) == 1;
  } catch (const DatabaseError&) {
    return false;
  }
}

}  // namespace history
