/*
 * Both open commands only report that they are not available.
 */
#include "explorer/CommandEntryPoints.h"

void OpenSelection() { ShowNotAvailable(u"Open"); }
void OpenSelectionWith() { ShowNotAvailable(u"Open With"); }
