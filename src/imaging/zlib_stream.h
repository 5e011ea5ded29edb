// The zlib stream and CRC-32 that PNG chunks need: through zlib where the build found it,
// otherwise through the small stand-ins below, which are always built so they stay tested.
#pragma once

#include <cstdint>
#include <string>

namespace imaging {

// A zlib stream (RFC 1950) of Data.
std::string ZlibCompress(const std::string& data);
// The CRC-32 of PNG and zip (polynomial EDB88320h, reflected, inverted before and after).
uint32_t Crc32(const std::string& bytes);

// The stand-ins: a zlib stream of stored (uncompressed) deflate blocks, and a table CRC-32.
std::string StoredZlibStream(const std::string& data);
uint32_t TableCrc32(const std::string& bytes);

}  // namespace imaging
