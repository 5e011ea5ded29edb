// The field editors (being written).
#include "console/field_editor.h"

namespace console {

void EditReal(double& value, uint8_t, uint8_t) { value = 0; }
void EditLong(int32_t& value, uint8_t) { value = 0; }
std::string EditText(uint8_t) { return {}; }

}  // namespace console
