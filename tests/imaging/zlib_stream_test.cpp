// The zlib stream and CRC-32, both zlib's and the stand-ins, read back by Python's zlib.
#include "imaging/zlib_stream.h"

#include <gtest/gtest.h>

#include "support/independent_reader.h"
#include "support/scratch_folder.h"

namespace {

// Bytes that repeat in places and not in others.
std::string Sample(size_t size) {
  std::string data(size, '\0');
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = i % 1000 < 600 ? '\0' : static_cast<char>(state >> 24);
  }
  return data;
}

TEST(ZlibStream, IndependentInflaterGetsTheDataBack) {
  if (!testing_support::HavePython()) GTEST_SKIP() << "python3 is missing";
  testing_support::ScratchFolder folder;
  // Empty, one byte, a stored block exactly full, one byte into a second block, many blocks.
  for (size_t size : {0u, 1u, 65535u, 65536u, 200000u}) {
    SCOPED_TRACE(size);
    const std::string data = Sample(size);
    for (auto [name, compress] : {std::pair{"stored", &imaging::StoredZlibStream},
                                  std::pair{"built", &imaging::ZlibCompress}}) {
      SCOPED_TRACE(name);
      testing_support::WriteFile("stream", compress(data));
      EXPECT_EQ(testing_support::RunPython(
                    "import sys, zlib\n"
                    "sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1], \"rb\").read()))",
                    "stream"),
                data);
    }
  }
}

TEST(ZlibStream, StoredBlocksCarryTheirLengths) {
  // Header, then BFINAL=1 stored block: LEN 3, NLEN its complement, the bytes, Adler-32.
  EXPECT_EQ(imaging::StoredZlibStream("abc"), std::string("\x78\x01\x01\x03\x00\xFC\xFF"
                                                          "abc"
                                                          "\x02\x4D\x01\x27",
                                                          14));
}

TEST(ZlibStream, Crc32MatchesTheCheckValueAndPython) {
  // The standard check value of CRC-32 is the one of "123456789".
  EXPECT_EQ(imaging::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(imaging::TableCrc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(imaging::TableCrc32(""), 0u);
  const std::string data = Sample(5000);
  EXPECT_EQ(imaging::TableCrc32(data), imaging::Crc32(data));
  if (!testing_support::HavePython()) return;
  testing_support::ScratchFolder folder;
  testing_support::WriteFile("data", data);
  EXPECT_EQ(testing_support::RunPython(
                "import sys, zlib\nprint(zlib.crc32(open(sys.argv[1], \"rb\").read()))", "data"),
            std::to_string(imaging::TableCrc32(data)) + "\n");
}

}  // namespace
