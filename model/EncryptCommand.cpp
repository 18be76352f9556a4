/*
 * The encrypt and import entry points only show that the command is not available.
 */
#include "explorer/CommandEntryPoints.h"

void EncryptSelection() { ShowNotAvailable(u"Encrypt"); }
void ImportFiles() { ShowNotAvailable(u"Import"); }
