// The form on rows 23-25 with which objects are added or re-entered.
#pragma once

#include "store/object_list.h"

namespace console {

void EditObject(store::ObjectKind kind, store::SpaceObject*& current, bool isNew);

}  // namespace console
