/*
 * Both commands only pass their display name to ShowNotAvailable and do nothing else.
 */
#include "explorer/CommandEntryPoints.h"

void CreateNewFolder() { ShowNotAvailable(u"Create Folder"); }
void RenameFocused() { ShowNotAvailable(u"Rename"); }
