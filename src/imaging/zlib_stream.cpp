// ZlibCompress and Crc32 through zlib, or through the stand-ins when the build has no zlib.
#include "imaging/zlib_stream.h"

#ifdef STERNKAT_HAVE_ZLIB
#include <zlib.h>
#endif

namespace imaging {

#ifdef STERNKAT_HAVE_ZLIB

// Run-length matches only (Z_RLE): the pictures are runs of one colour over black, which
// this packs about as tightly as the default search does (a dense map smaller, a sparse one
// a fifth larger) in an eighth of its time.
std::string ZlibCompress(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return StoredZlibStream(data);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return StoredZlibStream(data);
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
