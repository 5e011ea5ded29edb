// The object browser (being written): for now it waits for Esc and a confirming J.
#include "console/browser.h"

#include "console/browser_commands.h"
#include "console/toolkit.h"
#include "platform/crt.h"

namespace console {

void DrawHeaderAndLegend() {}
void DrawObjectRow(const store::SpaceObject&, int) {}
void ClearListArea() {}

void BrowseObjects(store::SpaceObject*) {
  for (;;) {
    WaitKey();
    KeepTypeAhead = false;
    if (!LastKeyExtended) HandleBrowserCommand();
    if (LastKey == 27) {
      WaitKey();
      if (UpCase(LastKey) == 'J') break;
    }
  }
  SetColors(15, 0);
}

}  // namespace console
