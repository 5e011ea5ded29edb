// Arithmetic on 32-bit integers that wraps modulo 2^32, as the program's coordinates and
// counts do by design. It goes through unsigned arithmetic, so it never overflows a signed
// type.
#pragma once

#include <cstdint>

namespace platform {

// A + B; of a wider B only the low 32 bits count, so any step lands where it would in 32 bits.
constexpr int32_t WrappingAdd(int32_t a, int64_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A - B.
constexpr int32_t WrappingSubtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace platform
