/*
 * Defines the one value the pages and the value dialogs share; it starts at zero.
 */
#include "dali/DialogValue.h"

int g_dialogValue = 0;
