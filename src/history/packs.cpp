// The packed sightings: their JSON text, the blocks of a pack, the merge of a full tier
// and the look-up of one position.
#include "history/packs.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <tuple>

#include "history/database.h"
#include "platform/cp437.h"

namespace history {

namespace {

void AppendNumber(std::string& out, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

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

[[noreturn]] void Broken() {
  throw DatabaseError(SQLITE_CORRUPT, "a block of sightings is not as written");
}

// Reads the JSON of one block, as AppendSightingJson writes it (spaces allowed between).
class BlockReader {
 public:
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
  std::string String() {
    SkipSpace();
    if (text_.substr(at_, 4) == "null") {
      at_ += 4;
      return {};
    }
    Expect('"');
    std::string text;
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

using Position = std::tuple<int32_t, int32_t, int32_t>;

Position PositionOf(const StoredSighting& s) { return {s.State.X, s.State.Y, s.State.Z}; }

// The sightings sorted by position, each position's in the order they happened.
void SortByPosition(std::vector<StoredSighting>& sightings) {
  struct Key {
    int32_t X, Y, Z;
    int64_t Order;
    uint32_t Index;
  };
  std::vector<Key> keys;
  keys.reserve(sightings.size());
  for (size_t i = 0; i < sightings.size(); ++i) {
    const ObjectState& s = sightings[i].State;
    keys.push_back({s.X, s.Y, s.Z, sightings[i].Order, static_cast<uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return std::tie(a.X, a.Y, a.Z, a.Order) < std::tie(b.X, b.Y, b.Z, b.Order);
  });
  std::vector<StoredSighting> sorted;
  sorted.reserve(sightings.size());
  for (const Key& k : keys) sorted.push_back(std::move(sightings[k.Index]));
  sightings.swap(sorted);
}

// Writes the sightings, sorted by position, as the blocks of a new pack.
void WriteSortedPack(Database& db, const std::vector<StoredSighting>& sightings) {
  int64_t lastOrder = 0, firstEvent = INT64_MAX, lastEvent = 0;
  for (const StoredSighting& s : sightings) {
    lastOrder = std::max(lastOrder, s.Order);
    firstEvent = std::min(firstEvent, s.Event);
    lastEvent = std::max(lastEvent, s.Event);
  }
  const auto count = static_cast<int64_t>(sightings.size());
  db.Prepare(
        "INSERT INTO packs (tier, sightings, last_order, first_event, last_event) "
        "VALUES (?, ?, ?, ?, ?)")
      .Bind(1, TierOf(count))
      .Bind(2, count)
      .Bind(3, lastOrder)
      .Bind(4, firstEvent)
      .Bind(5, lastEvent)
      .Run();
  const int64_t pack = db.LastInsertedRow();
  Statement insert = db.Prepare(
      "INSERT INTO pack_blocks (pack, last_x, last_y, last_z, first_x, first_y, first_z, body) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  std::string body;
  for (size_t from = 0; from < sightings.size(); from += SightingsPerBlock) {
    const size_t to = std::min(sightings.size(), from + SightingsPerBlock);
    body.clear();
    body += '[';
    for (size_t i = from; i < to; ++i) {
      if (i > from) body += ',';
      AppendSightingJson(body, sightings[i]);
    }
    body += ']';
    const ObjectState& first = sightings[from].State;
    const ObjectState& last = sightings[to - 1].State;
    insert.Bind(1, pack).Bind(2, last.X).Bind(3, last.Y).Bind(4, last.Z);
    insert.Bind(5, first.X).Bind(6, first.Y).Bind(7, first.Z).BindLasting(8, body).Run();
  }
}

// Merges the packs of the lowest tier that holds PacksPerTier of them into one, until no
// tier does.
void MergeFullTiers(Database& db) {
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
    db.Prepare("DELETE FROM pack_blocks WHERE pack IN (SELECT nr FROM packs WHERE tier = ?)")
        .Bind(1, tier)
        .Run();
    db.Prepare("DELETE FROM packs WHERE tier = ?").Bind(1, tier).Run();
    SortByPosition(merged);
    WriteSortedPack(db, merged);
  }
}

}  // namespace

void AppendSightingJson(std::string& out, const StoredSighting& s) {
  out += '[';
  AppendNumber(out, s.Order);
  out += ',';
  AppendNumber(out, s.Event);
  out += ',';
  AppendNumber(out, s.State.X);
  out += ',';
  AppendNumber(out, s.State.Y);
  out += ',';
  AppendNumber(out, s.State.Z);
  out += ',';
  AppendNumber(out, s.State.Kind);
  out += ',';
  AppendNumber(out, static_cast<int64_t>(s.What));
  if (s.State.Kind == store::KindPS) {
    out += ',';
    AppendNumber(out, s.State.PlanetsOrStars);
    out += ',';
    AppendNumber(out, s.State.Moons);
    out += ',';
    AppendString(out, platform::Cp437ToUtf8(s.State.Name));
  } else if (s.State.Kind == store::KindOP) {
    out += ',';
    AppendNumber(out, s.State.PlanetsOrStars);
  }
  out += ']';
}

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
    if (what < 0 || what > static_cast<int64_t>(Outcome::Deleted)) Broken();
    s.What = static_cast<Outcome>(what);
    if (s.State.Kind == store::KindPS) {
      read.Expect(',');
      s.State.PlanetsOrStars = static_cast<int16_t>(read.Number());
      read.Expect(',');
      s.State.Moons = static_cast<int16_t>(read.Number());
      read.Expect(',');
      const std::string name = read.String();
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

int TierOf(int64_t sightings) {
  int tier = 0;
  for (int64_t n = sightings / 1024; n >= static_cast<int64_t>(PacksPerTier);
       n /= static_cast<int64_t>(PacksPerTier))
    ++tier;
  return tier;
}

int64_t NextOrder(Database& db) {
  Statement newest = db.Prepare("SELECT max(last_order) FROM packs");
  return newest.Step() ? newest.Int(0) + 1 : 1;
}

void WritePack(Database& db, std::vector<StoredSighting> sightings) {
  if (sightings.empty()) return;
  SortByPosition(sightings);
  WriteSortedPack(db, sightings);
  MergeFullTiers(db);
}

std::vector<StoredSighting> SightingsAt(Database& db, int32_t x, int32_t y, int32_t z) {
  std::vector<int64_t> packs;
  Statement packRows = db.Prepare("SELECT nr FROM packs");
  while (packRows.Step()) packs.push_back(packRows.Int(0));
  std::vector<StoredSighting> found, block;
  const Position at{x, y, z};
  // The blocks of a pack that can hold the position: from the first whose last sighting is
  // not before it, while their first is not past it.
  Statement blocks = db.Prepare(
      "SELECT first_x, first_y, first_z, body FROM pack_blocks WHERE pack = ?1 AND "
      "(last_x, last_y, last_z) >= (?2, ?3, ?4) ORDER BY last_x, last_y, last_z");
  for (int64_t pack : packs) {
    blocks.Bind(1, pack).Bind(2, x).Bind(3, y).Bind(4, z);
    while (blocks.Step()) {
      const Position first{static_cast<int32_t>(blocks.Int(0)), static_cast<int32_t>(blocks.Int(1)),
                           static_cast<int32_t>(blocks.Int(2))};
      if (at < first) break;
      block.clear();
      ParseBlock(blocks.View(3), block);
      for (StoredSighting& s : block)
        if (PositionOf(s) == at) found.push_back(std::move(s));
    }
    blocks.Reset();
  }
  std::sort(found.begin(), found.end(), [](const StoredSighting& a, const StoredSighting& b) {
    return a.Order < b.Order;
  });
  return found;
}

std::vector<StoredSighting> AllSightings(Database& db) {
  std::vector<StoredSighting> all;
  Statement blocks = db.Prepare("SELECT body FROM pack_blocks");
  while (blocks.Step()) ParseBlock(blocks.View(0), all);
  return all;
}

bool HasJsonFunctions(Database& db) {
  try {
    Statement probe = db.Prepare("SELECT count(*) FROM json_each('[1]')");
    return probe.Step() && probe.Int(0) == 1;
  } catch (const DatabaseError&) {
    return false;
  }
}

}  // namespace history
