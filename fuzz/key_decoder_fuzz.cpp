// The key decoder: bytes decoded in one piece give the same keys and mouse events as the
// same bytes in pieces, wherever they are cut, as long as no time passes between them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "hosts/input/key_decoder.h"

namespace {
bool Same(const std::vector<hosts::InputEvent>& a, const std::vector<hosts::InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto &x = a[i], &y = b[i];
    if (x.What != y.What || x.Ascii != y.Ascii || x.Scan != y.Scan || x.X != y.X || x.Y != y.Y ||
        x.Buttons != y.Buttons)
      return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte: UTF-8 or not; the second: the length of the pieces.
  const bool utf8 = data[0] & 1;
  const size_t piece = 1 + data[1] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  hosts::KeyDecoder whole;
  whole.Utf8 = utf8;
  std::vector<hosts::InputEvent> once;
  hosts::DecodeBytes(whole, bytes, once);
  hosts::DecodeTimeout(whole, once);

  hosts::KeyDecoder split;
  split.Utf8 = utf8;
  std::vector<hosts::InputEvent> pieces;
  for (size_t at = 0; at < bytes.size(); at += piece)
    hosts::DecodeBytes(split, bytes.substr(at, piece), pieces);
  hosts::DecodeTimeout(split, pieces);

  if (!Same(once, pieces)) fuzz_support::Fail("whole and split decode alike");
  if (whole.MouseButtons != split.MouseButtons) fuzz_support::Fail("the same buttons held");
  return 0;
}
