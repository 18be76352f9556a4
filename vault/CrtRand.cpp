/*
 * Defines the one shared generator declared in the header.
 */
#include "vault/CrtRand.h"

CCrtRand g_crtRand;
