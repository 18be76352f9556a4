/*
 * Both decrypt entry points only show that the command is not available.
 */
#include "explorer/CommandEntryPoints.h"

void DecryptSelection() { ShowNotAvailable(u"Decrypt"); }
void DecryptSelectionTo() { ShowNotAvailable(u"Decrypt to"); }
