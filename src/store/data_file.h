// The data file Sternkat.dat: the list between runs, as 48-byte records in list order.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "store/object_list.h"

namespace store {

inline constexpr size_t RecordSize = 48;
// The record exactly as it stands in the file, little-endian.
using ObjectRecord = std::array<uint8_t, RecordSize>;

void ObjectToRecord(const SpaceObject& object, ObjectRecord& record);
void RecordToObject(const ObjectRecord& record, SpaceObject& object);

inline constexpr const char* DataFileName = "Sternkat.dat";
// The earlier catalogues beside the data file, newest first ("Sternkat.bak",
// "Sternkat.bak2", "Sternkat.bak3"), and the lock file.
inline constexpr const char* BackupExtension = ".bak";
inline constexpr int BackupGenerations = 3;
inline constexpr const char* LockExtension = ".lck";

// The catalogue to use instead of Sternkat.dat in the current folder (found there in any
// case); "" goes back to that. Loading, saving, the backup and the lock follow it.
void SetDataFilePath(const std::string& path);
// The data file as named now: the path set, or Sternkat.dat found in any case.
std::string DataFilePath();

// Appends the catalogue's objects behind Head. False, with the list left alone, when
// there is no data file to read. KeepImage false: the run will not save (a command that
// only reads), so the file is read in parts and its records are not kept (ListImage stays
// none); memory then grows only with the list. A load whose copy of the records does not
// fit in memory goes the same way.
bool LoadDataFile(SpaceObject* head, bool keepImage = true);
// The data file's records as a load read them, and the file's stamp then: while the file has
// that stamp it holds these records, so the save compares the list with them instead of
// reading the file again, and the history keeps them as its session's start instead of a
// copy of its own.
struct DataFileImage {
  std::span<const ObjectRecord> Records;  // in the file's order
  std::string Stamp;                      // platform::FileStamp of the data file
  std::unique_ptr<ObjectRecord[], void (*)(void*)> Memory{nullptr, std::free};  // Records' place
};
// The image of the list: set by a LoadDataFile into the empty ListHead, kept by a save that
// found the list equal to it, and dropped (none) by a save that wrote, a load into a list
// that had objects and a load that found no file or saw the file change while reading.
// Right after a save it is therefore either none or the list's records.
std::shared_ptr<const DataFileImage> ListImage();

// Replaces the catalogue by the list behind Head. At every moment the data file is a whole
// catalogue, the old one or the new; the old one is kept beside it as Sternkat.bak, the
// two before as Sternkat.bak2 and Sternkat.bak3 (beside the file a symbolic link names,
// when the data file is one). A list equal to the file writes nothing and keeps every
// backup: false. A backup that cannot be kept leaves a closing note and does not stop the
// save. Failures end in the run-time's I/O error (platform::IoFailure), with the old
// catalogue left whole.
bool SaveDataFile(SpaceObject* head);

// The history beside the catalogue (the file a link names): NAME.db, and the files SQLite
// keeps beside it while it works (NAME.db-wal, -shm, -journal).
inline constexpr const char* HistoryExtension = ".db";
std::string HistoryFilePath();

// What the file Name is to the catalogue, compared by device and inode (so other names
// and links count too): the catalogue itself, one of its backups, its lock, its history,
// or none of them. The history's files count also where they are not there yet: a link
// planted at Name that leads to their place, or their place itself.
enum class CatalogueFile { None, Catalogue, Backup, Lock, History };
CatalogueFile WhatIsToTheCatalogue(const std::string& name);
// Ends in the run-time's error 5 (platform::IoFailure, with a report that says why) when
// Name is the catalogue, a backup, the lock or the history: what the program writes besides
// the catalogue (the exchange file, a picture) never replaces them, under any name.
void RefuseToOverwriteCatalogue(const std::string& name);

// Locks the catalogue for the rest of the run, so that a second Sternkat on it cannot write
// its list over this one's; the kernel frees the lock when the process ends. False when
// another process holds it, or when the lock cannot be taken for another reason (a lock
// file this user may not open, a folder or a FIFO at its name): then Refusal, if given,
// gets the reason as a German sentence (UTF-8), and stays empty when it is only busy. A
// catalogue whose folder allows no lock file (read-only) is taken unlocked: no one can save
// there anyway.
bool LockDataFile(std::string* refusal = nullptr);
void UnlockDataFile();
// Takes the catalogue for this run, or ends at once with platform::exitcode::CatalogueLocked and a
// German report, before any file is touched, when LockDataFile cannot take it.
void LockCatalogue();

}  // namespace store
