// The VGA in 640x480 16-colour mode: display memory as four bit planes, the read map
// select, the BIOS column count and the palette registers, and what hosts read of them.
#include "platform/vga.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/graphics_view.h"
#include "platform/host.h"

namespace platform {

namespace {
// The attribute palette registers as the BIOS sets them for the 640x480 mode: colour 6
// shows brown (register 20) and colours 8..15 the bright half (56..63).
constexpr std::array<uint8_t, 16> StandardAttributes = {0,  1,  2,  3,  4,  5,  20, 7,
                                                        56, 57, 58, 59, 60, 61, 62, 63};

// The 64 EGA-compatible DAC colours: bits 2/1/0 add two thirds of red/green/blue, bits
// 5/4/3 one third. The thirds are those of the standard colours (AAh and 55h of FFh),
// taken to 6 bits; the 16 that the attribute registers select are StandardColors.
DacColor StandardDac(uint8_t d) {
  constexpr uint8_t TwoThirds = StandardColors[4].R >> 2, OneThird = StandardColors[8].R >> 2;
  static_assert(TwoThirds == 42 && OneThird == 21);
  auto channel = [d](int primaryBit, int secondaryBit) {
    return static_cast<uint8_t>(((d >> primaryBit) & 1) * TwoThirds +
                                ((d >> secondaryBit) & 1) * OneThird);
  };
  return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

std::vector<uint8_t> planeStorage(static_cast<size_t>(PlaneCount) * PlaneSize, 0);
std::array<uint8_t, 16> attributes = StandardAttributes;
bool graphicsActive = false;

uint8_t graphicsIndex = 0;  // the register that port 3CFh writes
uint8_t readMap = 0;        // graphics controller register 4

void LoadStandardPalette() { attributes = StandardAttributes; }
}  // namespace

void SetGraphicsMode(bool graphics) {
  if (graphics) {
    std::fill(planeStorage.begin(), planeStorage.end(), uint8_t{0});
    LoadStandardPalette();
    readMap = 0;
  }
  graphicsActive = graphics;
  ++detail::graphicsChanges;
  ActiveHost().GraphicsModeChanged(graphics);
}

namespace detail {
uint8_t* const planeMemory = planeStorage.data();
uint64_t graphicsChanges = 0;
uint8_t* pixelBatch = nullptr;
std::vector<PixelWrite>* pixelRecording = nullptr;
}  // namespace detail

PixelRecording::PixelRecording(std::vector<PixelWrite>& into) { detail::pixelRecording = &into; }
PixelRecording::~PixelRecording() { detail::pixelRecording = nullptr; }

namespace {

std::vector<uint8_t> batchStorage;

// Eight pixels of one plane byte as eight bytes (bit 0 of each), leftmost pixel first, in
// the machine's byte order.
uint64_t SpreadBits(unsigned byte) {
  uint64_t spread = 0;
  for (int i = 0; i < 8; ++i) spread |= static_cast<uint64_t>((byte >> (7 - i)) & 1) << (8 * i);
  uint64_t value;
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(spread >> (8 * i));
  std::memcpy(&value, bytes, 8);
  return value;
}

}  // namespace

PixelBatch::PixelBatch() {
  static const std::array<uint64_t, 256> spread = [] {
    std::array<uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) table[b] = SpreadBits(b);
    return table;
  }();
  batchStorage.resize(static_cast<size_t>(GraphicsWidth) * GraphicsHeight);
  uint8_t* out = batchStorage.data();
  for (int offset = 0; offset < VisiblePlaneBytes; ++offset, out += 8) {
    const uint64_t eight = spread[Plane(0)[offset]] | spread[Plane(1)[offset]] << 1 |
                           spread[Plane(2)[offset]] << 2 | spread[Plane(3)[offset]] << 3;
    std::memcpy(out, &eight, 8);
  }
  detail::pixelBatch = batchStorage.data();
}

PixelBatch::~PixelBatch() {
  detail::pixelBatch = nullptr;
  ++detail::graphicsChanges;  // the planes get the pixels back now
  const uint8_t* in = batchStorage.data();
  for (int offset = 0; offset < VisiblePlaneBytes; ++offset, in += 8) {
    // Bit P of each of the eight bytes, gathered into one byte, the first byte's highest.
    uint64_t eight = 0;
    for (int i = 0; i < 8; ++i) eight |= static_cast<uint64_t>(in[i]) << (8 * i);
    for (int p = 0; p < PlaneCount; ++p) {
      const uint64_t bits = (eight >> p) & 0x0101010101010101ull;
      Plane(p)[offset] = static_cast<uint8_t>((bits * 0x8040201008040201ull) >> 56);
    }
  }
}

uint8_t* Plane(int p) { return detail::planeMemory + static_cast<size_t>(p & 3) * PlaneSize; }

void FillScreen(uint8_t color) {
  for (int p = 0; p < PlaneCount; ++p) {
    uint8_t value = (color & (1 << p)) ? 0xFF : 0x00;
    std::fill_n(Plane(p), VisiblePlaneBytes, value);
  }
  ++detail::graphicsChanges;
}

void MarkGraphicsChanged() { ++detail::graphicsChanges; }

void PortOut(uint16_t port, uint8_t value) {
  if (port == 0x3CE) {
    graphicsIndex = value;
  } else if (port == 0x3CF && graphicsIndex == 4) {
    readMap = value & 3;
  }
  // Other ports and graphics controller registers have no effect on the virtual VGA.
}

uint8_t ReadVideoMemory(uint16_t offset) { return Plane(readMap)[offset]; }

uint16_t BiosWord(uint16_t offset) {
  // 80 columns in the 80x25 text mode and in the 640x480 graphics mode alike.
  if (offset == 0x004A) return 80;
  return 0;
}

uint8_t AttributePaletteRegister(uint8_t index) { return attributes[index & 15]; }

// The DAC's 256 registers: the 64 standard colours, repeated through the upper ones.
DacColor DacRegister(uint8_t d) { return StandardDac(static_cast<uint8_t>(d & 63)); }

bool GraphicsActive() { return graphicsActive; }
uint64_t GraphicsChanges() { return detail::graphicsChanges; }

uint8_t PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= GraphicsWidth || y >= GraphicsHeight) return 0;
  size_t offset = static_cast<size_t>(y) * BytesPerDisplayLine + static_cast<size_t>(x >> 3);
  int shift = 7 - (x & 7);
  uint8_t color = 0;
  for (int p = 0; p < PlaneCount; ++p)
    color = static_cast<uint8_t>(color | (((Plane(p)[offset] >> shift) & 1) << p));
  return color;
}

Rgb ShownColor(uint8_t index) {
  DacColor c = DacRegister(AttributePaletteRegister(index));
  // 6 bits to 8 bits over the full range: 63 becomes 255.
  auto eight = [](uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
  return {eight(c.Red), eight(c.Green), eight(c.Blue)};
}

}  // namespace platform
