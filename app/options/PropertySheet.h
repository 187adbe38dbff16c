#pragma once
// The property sheet lives in the shared layer, so that panes below the shell build sheets too.
#include "common/controls/PropertySheet.h"
