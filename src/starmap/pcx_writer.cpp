// The PCX writer: header with the VGA's palette, then every display line of the rectangle
// as four run-length encoded plane lines read straight from display memory.
#include "starmap/pcx_writer.h"

#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/vga.h"
#include "store/data_file.h"

namespace starmap {

namespace {
// The longest plane line: a rectangle 65536 pixels wide.
constexpr size_t MaxLineBytes = 65536 / 8;
// Fixed areas: the plane line read from display memory, and its code.
uint8_t lineBuffer[MaxLineBytes];
uint8_t codeBuffer[2 * MaxLineBytes];
platform::DosFile pcxFile;

void PutWord(PcxHeader& header, size_t offset, uint16_t value) {
  header.Bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  header.Bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
}  // namespace

size_t PcxEncodeLine(const uint8_t* data, size_t n, uint8_t* out) {
  size_t i = 0, length = 0;
  while (i < n) {
    uint8_t b = data[i];
    unsigned count = 1;
    ++i;
    while (i < n && count < 63 && data[i] == b) {
      ++i;
      ++count;
    }
    // A byte with both top bits set would read as a count: it always gets one.
    if (count > 1 || b >= 192) out[length++] = static_cast<uint8_t>(192 + count);
    out[length++] = b;
  }
  return length;
}

uint8_t ReadPaletteRegister(uint8_t index) {
  platform::Registers r;
  r.AX = 0x1007;
  r.BX = index;
  platform::Intr(0x10, r);
  return static_cast<uint8_t>(r.BX >> 8);
}

void ReadDacRegisters(uint16_t first, uint16_t count, uint8_t* buffer) {
  platform::Registers r;
  r.AX = 0x1017;
  r.BX = first;
  r.CX = count;
  r.EsDx = buffer;
  platform::Intr(0x10, r);
}

void PcxCreate(const std::string& name, const PcxHeader& header) {
  store::RefuseToOverwriteCatalogue(name);
  platform::RewriteBinary(pcxFile, name);
  platform::BlockWrite(pcxFile, header.Bytes, PcxHeaderSize);
}

void PcxWriteLine(const uint8_t* data, size_t n) {
  size_t length = PcxEncodeLine(data, n, codeBuffer);
  platform::BlockWrite(pcxFile, codeBuffer, length);
}

void PcxClose() { platform::Close(pcxFile); }

namespace {

PcxHeader HeaderOf(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  PcxHeader header;
  const auto bytesPerLine = static_cast<uint16_t>(x2 / 8 - x1 / 8 + 1);
  header.Bytes[0] = 10;  // ZSoft
  header.Bytes[1] = 2;   // the version with a 16-colour palette
  header.Bytes[2] = 1;   // run-length encoding
  header.Bytes[3] = 1;   // bits per pixel in each plane
  PutWord(header, 4, x1);
  PutWord(header, 6, y1);
  PutWord(header, 8, x2);
  PutWord(header, 10, y2);
  PutWord(header, 12, 75);
  PutWord(header, 14, 75);
  for (uint8_t i = 0; i < 16; ++i) {
    uint8_t* entry = header.Bytes + 16 + 3 * i;
    ReadDacRegisters(ReadPaletteRegister(i), 1, entry);
    for (int c = 0; c < 3; ++c) entry[c] = static_cast<uint8_t>(entry[c] * 4);
  }
  header.Bytes[65] = 4;  // planes
  PutWord(header, 66, bytesPerLine);
  PutWord(header, 68, 1);  // palette interpretation
  return header;
}

// Hands the rectangle's plane lines, read from display memory, one after another to Line.
template <class LineSink>
void ReadPlaneLines(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, LineSink line) {
  const auto bytesPerLine = static_cast<uint16_t>(x2 / 8 - x1 / 8 + 1);
  const uint16_t lineLength = platform::BiosWord(0x004A);
  // Offsets within the A000h segment wrap at 64 KiB.
  auto offset = static_cast<uint16_t>(x1 / 8 + y1 * lineLength);
  platform::PortOut(0x3CE, 4);  // graphics controller register 4: read map select
  for (uint32_t y = y1; y <= y2; ++y) {
    for (uint8_t plane = 0; plane < 4; ++plane) {
      platform::PortOut(0x3CF, plane);
      for (uint16_t i = 0; i < bytesPerLine; ++i)
        lineBuffer[i] = platform::ReadVideoMemory(static_cast<uint16_t>(offset + i));
      line(lineBuffer, bytesPerLine);
    }
    offset = static_cast<uint16_t>(offset + lineLength);
  }
  platform::PortOut(0x3CF, 0);
}

}  // namespace

void SavePcx(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, const std::string& name) {
  PcxCreate(name, HeaderOf(x1, y1, x2, y2));
  ReadPlaneLines(x1, y1, x2, y2, PcxWriteLine);
  PcxClose();
}

std::string PcxPicture(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  const PcxHeader header = HeaderOf(x1, y1, x2, y2);
  std::string picture(reinterpret_cast<const char*>(header.Bytes), PcxHeaderSize);
  ReadPlaneLines(x1, y1, x2, y2, [&picture](const uint8_t* data, size_t n) {
    const size_t used = PcxEncodeLine(data, n, codeBuffer);
    picture.append(reinterpret_cast<const char*>(codeBuffer), used);
  });
  return picture;
}

}  // namespace starmap
