// SHA-256 as FIPS 180-4 gives it: on x86-64 processors with the SHA extensions through
// their instructions (some ten times faster than the plain rounds), elsewhere in plain C++.
#include "history/sha256.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define STERNKAT_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace history {

namespace {

// One constant a round, in round order. InstructionBlocks loads four neighbours at a time from
// index 4 * i, so the table must stay contiguous.
constexpr std::array<uint32_t, 64> RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Bytes 01 02 03 04 give 0x01020304 on any processor. The casts come before the shifts because a
// byte would otherwise be promoted to a signed int, and the shift by 24 could reach its sign bit.
uint32_t BigEndian(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The 64 rounds of one block in plain C++.
void PortableBlock(std::array<uint32_t, 8>& state, const uint8_t* block) {
  std::array<uint32_t, 64> w{};
  for (size_t i = 0; i < 16; ++i) w[i] = BigEndian(block + 4 * i);
  // Each further word is made from those 16, 15, 7 and 2 places before it, so the loop must run
  // upwards. The sums wrap modulo 2^32, as the algorithm demands.
  for (size_t i = 16; i < 64; ++i) {
    const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5],
           g = state[6], h = state[7];
  for (size_t i = 0; i < 64; ++i) {
    const uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
    const uint32_t choice = (e & f) ^ (~e & g);
    const uint32_t t1 = h + s1 + choice + RoundConstants[i] + w[i];
    const uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = s0 + majority;
    // The variables move down one place, the last first, so each is read before it is overwritten;
    // e takes the old d before d takes c.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The block's result is added to the state from before it, which chains the blocks together; a
  // to h were only working copies.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

#ifdef STERNKAT_SHA_INSTRUCTIONS

// Checks the three extensions that InstructionBlocks is compiled for, since running it without one
// of them would be an illegal instruction. The bits of leaf 1 are saved before the second query
// overwrites c; a leaf the processor lacks counts as no support.
bool ProcessorHasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const bool sha = b & (1u << 29);
  return ssse3 && sse41 && sha;
}

// The rounds of Count blocks through the SHA extensions. The state lives in two registers
// as the instructions want it, ABEF and CDGH; each step does four rounds, and from the
// fifth step on the message schedule is made four words at a time from the words before.
__attribute__((target("sha,sse4.1,ssse3"))) void InstructionBlocks(std::array<uint32_t, 8>& state,
                                                                   const uint8_t* data,
                                                                   size_t count) {
  // Reverses the bytes within each 32-bit word, which does for four words at once what BigEndian
  // does for one.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // The register names list the words from the highest lane to the lowest: state[0], which is a,
  // lies lowest in dcba. The shuffles reorder each half, then the align joins ab with ef and the
  // blend joins cd with gh.
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; count > 0; --count, data += 64) {
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    __m128i words[16];  // NOLINT(*-avoid-c-arrays): std::array drops the vector type's attributes
    // Sixteen steps of four rounds make the 64 rounds; words[i] holds the schedule words 4 * i to
    // 4 * i + 3.
    for (size_t i = 0; i < 16; ++i) {
      if (i < 4) {
        words[i] = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
      } else {
        // The first part gives the words 16 back plus the s0 of those 15 back; the align picks the
        // words 7 back. For i = 4 these are words 9 to 12, taken from words[2] and words[3].
        const __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(words[i - 4], words[i - 3]),
                                          _mm_alignr_epi8(words[i - 1], words[i - 2], 4));
        // Adds the s1 of the words 2 back. The upper two lanes need the two words just made in the
        // lower lanes, which the instruction handles itself.
        words[i] = _mm_sha256msg2_epu32(sum, words[i - 1]);
      }
      __m128i k = _mm_add_epi32(
          words[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&RoundConstants[4 * i])));
      // One instruction does two rounds with the two low words of k and returns the new ABEF,
      // while the old ABEF becomes the new CDGH. The variables therefore swap roles here, and the
      // second call swaps them back.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
      // Brings the two high words of k down for the next two rounds.
      k = _mm_shuffle_epi32(k, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, k);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  // Undoes the reordering from the start, so state_ has the same layout after either engine and
  // between calls.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

#endif

}  // namespace

bool Sha256::UsesShaInstructions() {
#ifdef STERNKAT_SHA_INSTRUCTIONS
  // The processor is asked once, at the first call; later objects reuse the answer.
  static const bool has = ProcessorHasShaInstructions();
  return has;
#else
  return false;
#endif
}

// The engine is settled here for the object's life, and the copy made in HexDigest inherits it.
Sha256::Sha256(Engine engine)
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      instructions_(engine == Engine::Fastest && UsesShaInstructions()) {}

// Data must hold count * 64 bytes; a count of 0 leaves the state as it is.
void Sha256::Blocks(const uint8_t* data, size_t count) {
#ifdef STERNKAT_SHA_INSTRUCTIONS
  if (instructions_) {
    InstructionBlocks(state_, data, count);
    return;
  }
#endif
  for (; count > 0; --count, data += 64) PortableBlock(state_, data);
}

void Sha256::Add(std::string_view bytes) {
  length_ += bytes.size();
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t left = bytes.size();
  // A begun block is filled up first. With 60 bytes pending and 10 added, 4 complete the block and
  // the other 6 become the new pending bytes.
  if (pendingSize_ > 0) {
    const size_t take = std::min(left, pending_.size() - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, p, take);
    pendingSize_ += take;
    p += take;
    left -= take;
    // The piece is used up without filling the block. Going on would reset pendingSize_ below and
    // lose the bytes collected so far.
    if (pendingSize_ < pending_.size()) return;
    Blocks(pending_.data(), 1);
    pendingSize_ = 0;
  }
  // Whole blocks are hashed straight from the caller's memory; only the tail is copied. After each
  // Add fewer than 64 bytes are pending.
  Blocks(p, left / 64);
  p += left / 64 * 64;
  left %= 64;
  std::memcpy(pending_.data(), p, left);
  pendingSize_ = left;
}

std::string Sha256::HexDigest() const {
  // The padding goes into a copy, so more can be added to this object after a digest was taken.
  Sha256 last = *this;
  const uint64_t bits = length_ * 8;
  const uint8_t one = 0x80;
  // A 0x80 byte, then zeros up to position 56, leave 8 bytes for the length. Three bytes of input
  // need 52 zeros; with 60 pending, 3 zeros finish that block and 56 more begin another.
  last.Add(std::string_view(reinterpret_cast<const char*>(&one), 1));
  const char zero = 0;
  while (last.pendingSize_ != 56) last.Add(std::string_view(&zero, 1));
  char lengthBytes[8];
  // The length in bits goes out highest byte first: for three bytes it is 24, seven zero bytes and
  // then 0x18. These 8 bytes complete the last block, so state_ is final afterwards.
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<char>(bits >> (56 - 8 * i));
  last.Add(std::string_view(lengthBytes, 8));
  static const char Hex[] = "0123456789abcdef";
  std::string text;
  for (uint32_t word : last.state_)
    for (int shift = 28; shift >= 0; shift -= 4) text += Hex[(word >> shift) & 0xF];
  return text;
}

}  // namespace history
