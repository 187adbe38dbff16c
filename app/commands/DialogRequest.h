#pragma once
// DialogRequest lives in the shared layer so that every folder's dialogs can use it.
#include "common/frame/DialogRequest.h"
