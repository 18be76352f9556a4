/*
 * The delete entry point only shows that the command is not available.
 */
#include "explorer/CommandEntryPoints.h"

void DeleteSelection() { ShowNotAvailable(u"Delete"); }
