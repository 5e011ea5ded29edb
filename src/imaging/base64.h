// Base64 (RFC 4648, with padding), as the kitty graphics protocol carries image data.
#pragma once

#include <string>

namespace imaging {

std::string Base64(const std::string& bytes);

}  // namespace imaging
