// The sort menu and the sort (being written).
#include "console/sort.h"

namespace console {

uint8_t SortCriteria[5] = {0, 1, 3, 5, 7};
store::ObjectKind KindOrder[9] = {0, 1, 3, 4, 5, 2, 6, 7, 8};
int SortMenuCursor = 1;

void InitSortModule() {}
void SortMenu() {}
bool CompareObjects(const store::SpaceObject&, const store::SpaceObject&, int32_t, int32_t,
                    int32_t) {
  return false;
}
void SortObjects(store::SpaceObject*, int32_t, int32_t, int32_t) {}

}  // namespace console
