// Line editors that take typed input in place at the cursor: numbers and short texts.
#pragma once

#include <cstdint>
#include <string>

namespace console {

void EditReal(double& value, uint8_t intDigits, uint8_t decimals);
void EditLong(int32_t& value, uint8_t digits);
std::string EditText(uint8_t maxLength);

}  // namespace console
