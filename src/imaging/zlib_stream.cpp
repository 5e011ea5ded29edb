// ZlibCompress and Crc32 through zlib, or through the stand-ins when the build has no zlib.
#include "imaging/zlib_stream.h"

#ifdef STERNKAT_HAVE_ZLIB
#include <zlib.h>
#endif

namespace imaging {

#ifdef STERNKAT_HAVE_ZLIB

std::string ZlibCompress(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return StoredZlibStream(data);
  }
  out.resize(size);
  return out;
}

uint32_t Crc32(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

#else

std::string ZlibCompress(const std::string& data) { return StoredZlibStream(data); }
uint32_t Crc32(const std::string& bytes) { return TableCrc32(bytes); }

#endif

}  // namespace imaging
