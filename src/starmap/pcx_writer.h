// Saves a rectangle of the 16-colour graphics screen as a ZSoft PCX picture: four bit
// planes, run-length encoded, the palette read from the VGA through the video BIOS and the
// pixels from display memory through the read map select.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace starmap {

inline constexpr size_t PcxHeaderSize = 128;
// The header as written, little-endian.
struct PcxHeader {
  uint8_t Bytes[PcxHeaderSize] = {};
};

void SavePcx(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, const std::string& name);
// The same picture's bytes, for an output that is no file.
std::string PcxPicture(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);

// Creates the file (replacing one) and writes the header; errors end the program.
void PcxCreate(const std::string& name, const PcxHeader& header);
// Encodes N bytes of one plane line and writes them in one write.
void PcxWriteLine(const uint8_t* data, size_t n);
void PcxClose();

// The run-length code of one plane line: runs of at most 63 equal bytes as 192 + count and
// the byte; a single byte below 192 stands for itself. Out needs room for 2 x N bytes.
// Returns the bytes written.
size_t PcxEncodeLine(const uint8_t* data, size_t n, uint8_t* out);

// The DAC register that attribute palette register I selects (interrupt 10h, 1007h).
uint8_t ReadPaletteRegister(uint8_t index);
// Red, green, blue (6 bits each) of Count DAC registers from First (interrupt 10h, 1017h).
void ReadDacRegisters(uint16_t first, uint16_t count, uint8_t* buffer);

}  // namespace starmap
