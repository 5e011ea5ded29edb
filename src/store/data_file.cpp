// The data file: 48-byte little-endian records, one per object in list order, no header.
#include "store/data_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/exit_codes.h"
#include "platform/parallel.h"
#include "platform/program_dir.h"

namespace store {

namespace {
std::string chosenPath;                      // set by SetDataFilePath; "" for Sternkat.dat here
std::string lockName;                        // the lock file held, "" for none
std::shared_ptr<const DataFileImage> image;  // see ListImage
// The nodes the load that made the image put side by side, the first of them; none when
// they came one by one.
const SpaceObject* loadedNodes = nullptr;

void PutLong(ObjectRecord& r, size_t at, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (size_t i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
void PutWord(ObjectRecord& r, size_t at, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  r[at] = static_cast<uint8_t>(u);
  r[at + 1] = static_cast<uint8_t>(u >> 8);
}
int32_t GetLong(const ObjectRecord& r, size_t at) {
  uint32_t u = 0;
  for (size_t i = 0; i < 4; ++i) u |= static_cast<uint32_t>(r[at + i]) << (8 * i);
  return static_cast<int32_t>(u);
}
int16_t GetWord(const ObjectRecord& r, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(r[at] | (r[at + 1] << 8)));
}

constexpr size_t OffX = 0, OffY = 4, OffZ = 8, OffKind = 12, OffPlanets = 13, OffMoons = 15,
                 OffNameLength = 17, OffName = 18;
static_assert(OffName + MaxNameLength == RecordSize, "the name fills the record to its end");
static_assert(sizeof(ObjectRecord) == RecordSize, "records lie back to back as in the file");

// Records are written and compared in blocks of this many, so a large file costs few calls
// and little memory.
constexpr size_t RecordsPerBlock = 4096;
}  // namespace

void ObjectToRecord(const SpaceObject& o, ObjectRecord& r) {
  PutLong(r, OffX, o.X);
  PutLong(r, OffY, o.Y);
  PutLong(r, OffZ, o.Z);
  r[OffKind] = o.Kind;
  const KindFields carried = FieldsOfKind(o.Kind);
  if (carried.Name) {
    size_t length = std::min(o.Name.size(), MaxNameLength);
    r[OffNameLength] = static_cast<uint8_t>(length);
    for (size_t i = 0; i < length; ++i) r[OffName + i] = static_cast<uint8_t>(o.Name[i]);
  }
  if (carried.Moons) PutWord(r, OffMoons, o.Moons);
  if (carried.Count()) PutWord(r, OffPlanets, o.PlanetsOrStars);
}

void RecordToObject(const ObjectRecord& r, SpaceObject& o) {
  o.X = GetLong(r, OffX);
  o.Y = GetLong(r, OffY);
  o.Z = GetLong(r, OffZ);
  o.Kind = r[OffKind];
  const KindFields carried = FieldsOfKind(o.Kind);
  if (carried.Name) {
    size_t length = std::min<size_t>(r[OffNameLength], MaxNameLength);
    o.Name.assign(reinterpret_cast<const char*>(&r[OffName]), length);
  }
  if (carried.Moons) o.Moons = GetWord(r, OffMoons);
  if (carried.Count()) o.PlanetsOrStars = GetWord(r, OffPlanets);
}

void SetDataFilePath(const std::string& path) { chosenPath = path; }

std::string DataFilePath() {
  return chosenPath.empty() ? platform::FindOwnFile(DataFileName) : chosenPath;
}

std::shared_ptr<const DataFileImage> ListImage() { return image; }

namespace {
// The whole file in memory. The size it has at the open is read in parts side by side, so
// that several cores fill the pages of the copy; a file that grows meanwhile is read to its
// end all the same, one cut short is read again from its start. Bytes past the last whole
// record are counted in Bytes but not kept as a record.
struct FileBytes {
  std::unique_ptr<ObjectRecord[], void (*)(void*)> Records{nullptr, std::free};
  size_t Bytes = 0;
  uint8_t* At(size_t offset) { return reinterpret_cast<uint8_t*>(Records.get()) + offset; }
};
bool MakeRoom(FileBytes& read, size_t records) {
  std::unique_ptr<ObjectRecord[], void (*)(void*)> larger(
      static_cast<ObjectRecord*>(platform::AllocateLarge(records * RecordSize)), std::free);
  if (!larger) return false;
  if (read.Bytes) std::memcpy(larger.get(), read.Records.get(), read.Bytes);
  read.Records = std::move(larger);
  return true;
}
// Nothing where the memory for the copy cannot be had: the file has not been read then.
std::optional<FileBytes> ReadWholeFile(platform::DosFile& file) {
  FileBytes read;
  const auto size = static_cast<size_t>(platform::FileSize(file));
  size_t capacity = size / RecordSize + 1;
  if (!MakeRoom(read, capacity)) return std::nullopt;
  std::atomic<bool> failed = false, cut = false;
  platform::InParallel(size, size_t{4} << 20, [&](size_t from, size_t to) {
    const std::optional<size_t> got = platform::BlockReadAt(file, read.At(from), to - from, from);
    if (!got) failed = true;
    if (got && *got < to - from) cut = true;
  });
  read.Bytes = cut ? 0 : size;
  for (;;) {
    if (failed) platform::RunError(platform::ioerror::DiskRead, file.Name);
    const size_t room = capacity * RecordSize - read.Bytes;
    const std::optional<size_t> got =
        platform::BlockReadAt(file, read.At(read.Bytes), room, read.Bytes);
    failed = !got;
    if (!got) continue;
    read.Bytes += *got;
    if (*got < room) return read;
    capacity *= 2;
    if (!MakeRoom(read, capacity)) return std::nullopt;
  }
}

// Reads the file in parts of a few megabytes, each made into nodes behind the last before
// the next is read. Bytes past the last whole record end in the read error, after the
// complete records before them have been taken.
void LoadInParts(platform::DosFile& file, SpaceObject* head) {
  constexpr size_t PartRecords = 65536;
  ReserveObjects(static_cast<size_t>(platform::FileSize(file)) / RecordSize);
  std::vector<ObjectRecord> part(PartRecords);
  SpaceObject* last = head;
  for (;;) {
    const size_t got = platform::BlockReadSome(file, part.data(), RecordSize * PartRecords);
    const size_t records = got / RecordSize;
    const bool sideBySide = InsertObjects(
        last, records, [&part](size_t i, SpaceObject& object) { RecordToObject(part[i], object); });
    if (records > 0 && sideBySide) {
      last = last->Next + (records - 1);
    } else {
      for (size_t i = 0; i < records; ++i) last = last->Next;
    }
    if (got % RecordSize != 0) platform::RunError(platform::ioerror::DiskRead, file.Name);
    if (got < RecordSize * PartRecords) return;
  }
}
}  // namespace

bool LoadDataFile(SpaceObject* head, bool keepImage) {
  const std::string name = DataFilePath();
  image.reset();
  loadedNodes = nullptr;
  // A catalogue that is there but cannot be read is an access error, never an empty list
  // that the save at the end would write over it.
  if (!platform::RegularFileExists(name)) return false;
  const bool wholeList = head == ListHead && !head->Next;
  auto loaded = std::make_shared<DataFileImage>();
  loaded->Stamp = platform::FileStamp(name);
  platform::DosFile file;
  platform::ResetBinary(file, name);
  // The copy of the records only spares the save a reading of the file: the nodes have the
  // memory first, and where what is left is too short for the copy, the file is loaded in
  // parts all the same.
  const bool roomForNodes =
      keepImage && ReserveObjects(static_cast<size_t>(platform::FileSize(file)) / RecordSize);
  std::optional<FileBytes> whole = roomForNodes ? ReadWholeFile(file) : std::nullopt;
  if (!whole) {
    LoadInParts(file, head);
    platform::Close(file);
    return true;
  }
  FileBytes& read = *whole;
  const size_t records = read.Bytes / RecordSize;
  const bool sideBySide = InsertObjects(head, records, [&read](size_t i, SpaceObject& object) {
    RecordToObject(read.Records[i], object);
  });
  // An incomplete last record is the read error the run-time reports, after the complete
  // records before it have been taken.
  if (read.Bytes % RecordSize != 0) platform::RunError(platform::ioerror::DiskRead, file.Name);
  platform::Close(file);
  // A file that changed while it was read may hold other records than these.
  if (wholeList && platform::FileStamp(name) == loaded->Stamp) {
    loaded->Memory = std::move(read.Records);
    loaded->Records = {loaded->Memory.get(), records};
    image = std::move(loaded);
    loadedNodes = sideBySide ? head->Next : nullptr;
  }
  return true;
}

namespace {
// The records of the list behind Head in blocks of RecordsPerBlock, each handed to Use.
template <typename Use>
void ForEachBlock(SpaceObject* head, std::vector<ObjectRecord>& block, Use use) {
  block.clear();
  block.reserve(RecordsPerBlock);
  for (SpaceObject* n = head->Next; n; n = n->Next) {
    ObjectRecord& r = block.emplace_back();
    r.fill(0);
    ObjectToRecord(*n, r);
    if (block.size() == RecordsPerBlock) {
      if (!use(block)) return;
      block.clear();
    }
  }
  use(block);
}

// True when the list behind Head is Records, record for record.
bool ListHolds(SpaceObject* head, std::span<const ObjectRecord> records) {
  size_t i = 0;
  ObjectRecord mine;
  for (SpaceObject* n = head->Next; n; n = n->Next, ++i) {
    if (i == records.size()) return false;
    mine.fill(0);
    ObjectToRecord(*n, mine);
    if (mine != records[i]) return false;
  }
  return i == records.size();
}

// True when the list behind the head is still the nodes the load put side by side, in their
// order, and they hold Records. Worked out from several threads by index, which is safe
// only while all of them are in use: a deleted node's memory is no object to read.
bool LoadedNodesHold(std::span<const ObjectRecord> records) {
  const SpaceObject* nodes = loadedNodes;
  if (!nodes || records.empty() || !AreObjectsInUse(nodes, records.size())) return false;
  if (ListHead->Next != nodes || nodes[records.size() - 1].Next) return false;
  std::atomic<bool> differs = false;
  platform::InParallel(records.size(), 65536, [&](size_t from, size_t to) {
    ObjectRecord mine;
    for (size_t i = from; i < to && !differs; ++i) {
      mine.fill(0);
      ObjectToRecord(nodes[i], mine);
      if ((i > 0 && nodes[i - 1].Next != nodes + i) || mine != records[i]) differs = true;
    }
  });
  return !differs;
}

// True when the data file holds exactly the records of the list behind Head. A file that
// cannot be read counts as different: the save will say what is wrong with it.
bool DataFileHolds(SpaceObject* head) {
  const std::string name = DataFilePath();
  if (!platform::RegularFileExists(name)) return false;
  try {
    platform::DosFile file;
    platform::ResetBinary(file, name);
    std::vector<ObjectRecord> block, stored(RecordsPerBlock);
    bool same = true;
    ForEachBlock(head, block, [&](const std::vector<ObjectRecord>& records) {
      const size_t bytes = records.size() * RecordSize;
      same = platform::BlockReadSome(file, stored.data(), bytes) == bytes &&
             std::equal(records.begin(), records.end(), stored.begin());
      return same;
    });
    char beyond = 0;
    return same && platform::BlockReadSome(file, &beyond, 1) == 0;
  } catch (const platform::IoFailure&) {
    return false;
  }
}

// The German line for standard error about a backup that could not be kept.
std::string MissedBackupNote(const platform::DosFile::MissedBackup& missed) {
  platform::IoFailure failure;
  failure.Errno = missed.Errno;
  failure.Code = platform::IoErrorFromErrno(missed.Errno, true);
  const std::string reason =
      missed.Errno == EISDIR || missed.Errno == ENOTEMPTY ? "Dort steht ein Ordner."
      : missed.Errno == EPERM ? "Die Datei dort darf nicht ersetzt werden (unveränderlich)."
                              : platform::Cp437ToUtf8(platform::IoFailureReason(failure));
  return "sternkat: Unter \"" + platform::EscapedForTerminal(missed.Name) +
         "\" konnte keine Sicherungskopie abgelegt werden: " + reason +
         " Der Katalog wurde trotzdem gespeichert.";
}
}  // namespace

bool SaveDataFile(SpaceObject* head) {
  // A save that changes nothing writes nothing: every backup stays what it was. While the
  // file is the one loaded (the lock keeps other Sternkats from saving, but another program
  // may have replaced it), its records are in memory; otherwise the file is read.
  std::shared_ptr<const DataFileImage> known = std::move(image);
  if (known && head == ListHead && platform::FileStamp(DataFilePath()) == known->Stamp) {
    if (LoadedNodesHold(known->Records) || ListHolds(head, known->Records)) {
      image = std::move(known);
      return false;
    }
  } else if (DataFileHolds(head)) {
    return false;
  }
  // The file layer writes a fresh file beside the old one and puts it in place only once
  // it is completely on the disk: a failed save never leaves a cut-short catalogue.
  platform::DosFile file;
  platform::RewriteBinary(file, DataFilePath());
  platform::KeepPreviousVersions(file, BackupExtension, BackupGenerations);
  std::vector<ObjectRecord> block;
  ForEachBlock(head, block, [&](const std::vector<ObjectRecord>& records) {
    if (!records.empty()) platform::BlockWrite(file, records.data(), records.size() * RecordSize);
    return true;
  });
  platform::Close(file);
  for (const platform::DosFile::MissedBackup& missed : file.MissedBackups)
    platform::AddClosingNote(MissedBackupNote(missed));
  return true;
}

namespace {
// The folder part of Path ("." for none) and its last component.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Whether writing Name would write File: the same file, or where File is not there, the
// same name in the same folder once the links at Name are followed.
bool SameFileOrPlace(const std::string& name, const std::string& file) {
  if (platform::SameFile(name, file)) return true;
  const std::optional<std::string> written = platform::FollowableFileBehindLinks(name);
  if (!written) return false;
  const auto [writtenFolder, writtenName] = FolderAndName(*written);
  const auto [fileFolder, fileName] = FolderAndName(file);
  return writtenName == fileName && platform::SameFile(writtenFolder, fileFolder);
}
}  // namespace

std::string HistoryFilePath() {
  return platform::WithExtension(platform::FileBehindLinks(DataFilePath()), HistoryExtension);
}

CatalogueFile WhatIsToTheCatalogue(const std::string& name) {
  const std::string catalogue = DataFilePath();
  if (platform::SameFile(name, catalogue)) return CatalogueFile::Catalogue;
  // The backups and the lock lie beside the file a link names, as the save and the lock
  // put them.
  const std::string target = platform::FileBehindLinks(catalogue);
  for (int generation = 1; generation <= BackupGenerations; ++generation) {
    const std::string number = generation == 1 ? "" : std::to_string(generation);
    const std::string backup =
        platform::FindOwnFile(platform::WithExtension(target, BackupExtension + number));
    if (platform::SameFile(name, backup)) return CatalogueFile::Backup;
  }
  if (platform::SameFile(name, platform::WithExtension(target, LockExtension)))
    return CatalogueFile::Lock;
  const std::string history = HistoryFilePath();
  for (const char* beside : {"", "-wal", "-shm", "-journal"})
    if (SameFileOrPlace(name, history + beside)) return CatalogueFile::History;
  return CatalogueFile::None;
}

void RefuseToOverwriteCatalogue(const std::string& name) {
  const CatalogueFile what = WhatIsToTheCatalogue(name);
  if (what == CatalogueFile::None) return;
  platform::IoFailure failure;
  failure.Code = platform::ioerror::AccessDenied;
  failure.FileName = name;
  failure.Errno = EACCES;
  failure.Report = "Laufzeitfehler 5 (Zugriff verweigert) bei der Datei \"" +
                   platform::EscapedForTerminal(name) +
                   (what == CatalogueFile::History
                        ? "\": Sie gehört zum Verlauf des Katalogs und wird nicht überschrieben. "
                        : "\": Sie ist der Katalog, eine Sicherungskopie oder die Sperrdatei und "
                          "wird nicht überschrieben. ") +
                   "Das Programm wurde beendet.";
  throw failure;
}

namespace {
// Why the lock file cannot be used, in words for the report (UTF-8).
std::string LockRefusalReason(const platform::LockAttempt& attempt) {
  if (attempt.NotAFile)
    return "dort steht keine gewöhnliche Datei (ein Ordner, eine Pipe, ein Gerät)";
  switch (attempt.Errno) {
    case EACCES:
    case EPERM: return "kein Zugriff für diesen Benutzer";
    case ENOSPC:
    case EDQUOT: return "der Datenträger ist voll";
    case ENOENT:
    case ENOTDIR: return "den Ordner gibt es nicht";
    case ENOLCK: return "das Dateisystem kann nicht sperren";
    default: return "sie lässt sich nicht öffnen (Fehler " + std::to_string(attempt.Errno) + ")";
  }
}
}  // namespace

bool LockDataFile(std::string* refusal) {
  if (refusal) refusal->clear();
  // Beside the file itself: a symbolic link and its target are one catalogue.
  const std::string target = platform::FileBehindLinks(DataFilePath());
  const std::string name = platform::WithExtension(target, LockExtension);
  if (name == lockName) return true;
  UnlockDataFile();
  const platform::LockAttempt attempt = platform::HoldLock(name, target);
  switch (attempt.Result) {
    case platform::LockResult::Held: lockName = name; return true;
    case platform::LockResult::NoFolderForLock: return true;
    case platform::LockResult::Busy: return false;
    case platform::LockResult::Refused:
      if (refusal)
        *refusal = "Die Sperrdatei \"" + platform::EscapedForTerminal(name) +
                   "\" ist nicht zu gebrauchen: " + LockRefusalReason(attempt) + ".";
      return false;
  }
  return false;
}

void LockCatalogue() {
  std::string refusal;
  if (LockDataFile(&refusal)) return;
  platform::ProgramExit locked;
  locked.Code = platform::exitcode::CatalogueLocked;
  const std::string catalogue = "\"" + platform::EscapedForTerminal(DataFilePath()) + "\"";
  if (refusal.empty()) {
    locked.Report = "sternkat: Der Katalog " + catalogue +
                    " ist schon in einem anderen Sternkat geöffnet. Bitte dort beenden und "
                    "dann neu starten.";
  } else {
    // Unlocked, a second Sternkat could write its list over this one's: never run so.
    locked.Report = "sternkat: Der Katalog " + catalogue + " kann nicht gesperrt werden. " +
                    refusal + " Ohne Sperre startet Sternkat nicht.";
  }
  throw locked;
}

void UnlockDataFile() {
  if (lockName.empty()) return;
  platform::ReleaseLock(lockName);
  lockName.clear();
}

}  // namespace store
