#pragma once
// The dialog request record lives in the shared layer, so that the windows below the shell
// use the same one.
#include "common/DialogRequest.h"
