// SHA-256 against the published test vectors, whole and fed in uneven pieces, with the
// processor's SHA instructions and without them.
#include "history/sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct Vector {
  std::string Message;
  std::string Digest;
};

// The lengths matter as much as the text: the third message is 56 bytes, so its padding spills
// into a second block, and the last is 1000000 bytes, exactly 15625 blocks of 64, so its padding
// fills a block of its own.
const Vector Vectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

using Engine = history::Sha256::Engine;

TEST(Sha256Test, PublishedVectorsWholeAndInPieces) {
  for (const Engine engine : {Engine::Fastest, Engine::Portable}) {
    for (const Vector& v : Vectors) {
      history::Sha256 whole(engine);
      whole.Add(v.Message);
      EXPECT_EQ(whole.HexDigest(), v.Digest) << v.Message.size() << " bytes";
      history::Sha256 pieces(engine);
      // The step moves on only after it has been added to the offset: 1, 14, 27, 40 and so on,
      // later wrapping to stay within 13 to 109, so pieces fall short of a 64-byte block as well
      // as run past it. substr cuts the last piece to what is left. For the empty message the loop
      // never runs, and the digest is taken without any Add.
      for (size_t at = 0, step = 1; at < v.Message.size(); at += step, step = step % 97 + 13)
        pieces.Add(std::string_view(v.Message).substr(at, step));
      EXPECT_EQ(pieces.HexDigest(), v.Digest) << v.Message.size() << " bytes in pieces";
    }
  }
}

TEST(Sha256Test, InstructionsAgreeWithThePlainRoundsOnRandomInput) {
  if (!history::Sha256::UsesShaInstructions()) GTEST_SKIP() << "no SHA instructions here";
  // The fixed seed repeats the same messages and cuts in each run, so a mismatch can be
  // reproduced.
  std::mt19937 random(17);
  for (int round = 0; round < 200; ++round) {
    std::string message(std::uniform_int_distribution<size_t>(0, 700)(random), '\0');
    for (char& c : message) c = static_cast<char>(random());
    history::Sha256 fast(Engine::Fastest), plain(Engine::Portable);
    for (size_t at = 0; at < message.size();) {
      // Both objects get the same cuts, so only the engine differs between them. A step of at
      // least 1 makes the loop end.
      const size_t step = std::uniform_int_distribution<size_t>(1, 150)(random);
      fast.Add(std::string_view(message).substr(at, step));
      plain.Add(std::string_view(message).substr(at, step));
      at += step;
    }
    ASSERT_EQ(fast.HexDigest(), plain.HexDigest()) << message.size() << " bytes";
  }
}

TEST(Sha256Test, PaddingEdgesAroundOneBlock) {
  // The length field fits behind the data, or needs a block of its own (digests from
  // another implementation).
  const struct {
    size_t Size;
    const char* Digest;
  } cases[] = {
      {55, "85528b5baff5639cb8e7daca79d085ac29ac0978e873ed7527158616b2b6c379"},
      {56, "f8ce2f8d6990c639668fe404262f35ed72d8bb145ad6bae786af7284447386df"},
      {63, "9b49777003a4143d8c3f4d3002eb631c6bda8b030a3ccc87f8a21d5f61c89e87"},
      {64, "ee8e658590c9a5e119400a774415a01db104de1ee6e2c29ec69aa73ef46544d2"},
      {65, "2b6c3f7f12b1b12fc5409626dc4e5302d8d37082cbeddea7755eac43aba039c8"},
      {119, "c8bc8a6e9626586bb888ad131d44ed2bd37fc608e902904ade3c566c4208e6ca"},
      {120, "77a2d49d72a11e41678c51f8f0cb67f5cb570f30370c3aeffe266a0d1ee43209"},
  };
  // Padding takes at least 9 bytes, one marker and eight of length: 55 + 9 = 64 still fits one
  // block, 56 needs two; likewise 119 fits two and 120 needs three.
  for (const auto& c : cases) {
    const std::string message(c.Size, 'q');
    history::Sha256 whole, bytewise(Engine::Portable);
    whole.Add(message);
    for (char ch : message) bytewise.Add(std::string_view(&ch, 1));
    EXPECT_EQ(whole.HexDigest(), c.Digest) << c.Size;
    EXPECT_EQ(bytewise.HexDigest(), c.Digest) << c.Size << " byte by byte";
  }
}

}  // namespace
