// The data file Sternkat.dat: the list between runs, as 48-byte records in list order.
#pragma once

#include <array>
#include <cstdint>

#include "store/object_list.h"

namespace store {

inline constexpr size_t RecordSize = 48;
// The record exactly as it stands in the file, little-endian.
using ObjectRecord = std::array<uint8_t, RecordSize>;

void ObjectToRecord(const SpaceObject& object, ObjectRecord& record);
void RecordToObject(const ObjectRecord& record, SpaceObject& object);

inline constexpr const char* DataFileName = "Sternkat.dat";

void LoadDataFile(SpaceObject* head);
void SaveDataFile(SpaceObject* head);

}  // namespace store
