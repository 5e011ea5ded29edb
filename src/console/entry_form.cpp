// The object entry form (being written).
#include "console/entry_form.h"

namespace console {

void EditObject(store::ObjectKind, store::SpaceObject*&, bool) {}

}  // namespace console
