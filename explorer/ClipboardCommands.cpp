/*
 * Cut, Copy and Paste each show a "not available yet" notice.
 */
#include "explorer/CommandEntryPoints.h"

void CutSelection() { ShowNotAvailable(u"Cut"); }
void CopySelection() { ShowNotAvailable(u"Copy"); }
void PasteFiles() { ShowNotAvailable(u"Paste"); }
