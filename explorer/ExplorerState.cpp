/*
 * Defines the one process-wide ExplorerState instance.
 */
#include "explorer/ExplorerState.h"

ExplorerState g_explorer;
