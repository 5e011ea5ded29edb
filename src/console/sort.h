// The sort menu and the sort of the list by its settings.
#pragma once

#include <cstdint>

#include "store/object_list.h"
#include "store/object_sort.h"

namespace console {

extern uint8_t SortCriteria[5];
extern store::ObjectKind KindOrder[9];
extern int SortMenuCursor;

void InitSortModule();
void SortMenu();
// The menu's criteria and kind order as the store's sort takes them.
store::SortOrder MenuSortOrder();
// The store's sort with the menu's settings.
bool CompareObjects(const store::SpaceObject& a, const store::SpaceObject& b, int32_t refX,
                    int32_t refY, int32_t refZ);
void SortObjects(store::SpaceObject* head, int32_t refX, int32_t refY, int32_t refZ);

}  // namespace console
